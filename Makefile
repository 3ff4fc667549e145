# Two commands do everything on a fresh Debian 12 machine:
#   make run    install dependencies, build, lay out the program folder, start Belvora
#   make check  the same set-up, then every test headless
#   make package  a Debian package that installs the installer belsetup
BUILD_DIR   ?= build
PROGRAM_DIR ?= $(CURDIR)/program
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run check build bootstrap configure install-program package bench clean

bootstrap:
	bash tools/bootstrap

configure: bootstrap
	cmake -S . -B $(BUILD_DIR) -G Ninja -DCMAKE_BUILD_TYPE=Release $(CMAKE_FLAGS)

build: configure
	cmake --build $(BUILD_DIR) -j $(JOBS)

# Replaces the program but never the user's timetables or settings.
install-program: build
	bash tools/install-program $(BUILD_DIR)/program $(PROGRAM_DIR)

run: install-program
	cd $(PROGRAM_DIR) && ./belvora

check: build
	cd $(BUILD_DIR) && QT_QPA_PLATFORM=offscreen ctest --output-on-failure -j 2 --timeout 300

# A Debian package with belsetup, in $(BUILD_DIR): belvora_<version>_<arch>.deb
package: build
	cmake --build $(BUILD_DIR) --target package

bench: bootstrap
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELVORA_BENCH=ON -DBELVORA_TESTS=OFF
	cmake --build $(BUILD_DIR)-bench -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench
