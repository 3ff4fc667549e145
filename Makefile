# Two commands do everything on a fresh Debian 12 machine:
#   make run    install dependencies, build, lay out the program folder, start Belvora
#   make check  the same set-up, then every test headless
#   make check-asan  every test again, built with AddressSanitizer and UBSan
#   make fuzz        each libFuzzer target for FUZZ_SECONDS (see fuzz/README.md)
#   make package  a Debian package that installs the installer belsetup
BUILD_DIR   ?= build
PROGRAM_DIR ?= $(CURDIR)/program
JOBS        ?= $(shell nproc)
CMAKE_FLAGS ?=

.PHONY: run check build bootstrap configure install-program bench clean check-asan fuzz fuzz-build package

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

# The sanitizer build: -O1 keeps it near the speed of the plain build while
# the reports keep their line numbers. Any report ends the test that made it.
ASAN_DIR ?= $(BUILD_DIR)-asan
SANITIZER_ENV = \
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1:fast_unwind_on_malloc=0:check_initialization_order=1:strict_init_order=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0

check-asan: bootstrap
	cmake -S . -B $(ASAN_DIR) -G Ninja -DBELVORA_SANITIZE=ON \
	  -DCMAKE_BUILD_TYPE=RelWithDebInfo -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" $(CMAKE_FLAGS)
	$(SANITIZER_ENV) cmake --build $(ASAN_DIR) -j $(JOBS)
	cd $(ASAN_DIR) && $(SANITIZER_ENV) QT_QPA_PLATFORM=offscreen \
	  ctest --output-on-failure -j 2 --timeout 600

# The fuzz targets (fuzz/README.md): each runs FUZZ_SECONDS on a copy of its
# committed seeds; a crash leaves its input in $(FUZZ_DIR)/findings/<target>.
FUZZ_DIR     ?= $(BUILD_DIR)-fuzz
FUZZ_SECONDS ?= 60
FUZZ_TARGETS ?= inifile time_texts holiday_dates entry_target password
# Stacks of every allocation are not recorded here: they would slow each run
# several times over, and a finding is replayed from its file anyway.
FUZZ_ENV = \
  ASAN_OPTIONS=halt_on_error=1:detect_leaks=1 \
  UBSAN_OPTIONS=halt_on_error=1:print_stacktrace=1 \
  LSAN_OPTIONS=suppressions=$(CURDIR)/tools/lsan.supp:print_suppressions=0

fuzz-build: bootstrap
	cmake -S . -B $(FUZZ_DIR) -G Ninja -DBELVORA_FUZZ=ON -DBELVORA_TESTS=OFF \
	  -DCMAKE_CXX_COMPILER=clang++ -DCMAKE_BUILD_TYPE=RelWithDebInfo \
	  -DCMAKE_CXX_FLAGS_RELWITHDEBINFO="-O1 -g1" $(CMAKE_FLAGS)
	cmake --build $(FUZZ_DIR) -j $(JOBS) --target fuzzers

fuzz: fuzz-build
	@passed=0; failed=0; \
	for t in $(FUZZ_TARGETS); do \
	  mkdir -p $(FUZZ_DIR)/corpus/$$t $(FUZZ_DIR)/findings/$$t || exit 1; \
	  echo "fuzz_$$t: $(FUZZ_SECONDS) s"; \
	  if $(FUZZ_ENV) $(FUZZ_DIR)/fuzz/fuzz_$$t -max_total_time=$(FUZZ_SECONDS) -timeout=10 \
	      -rss_limit_mb=2048 -print_final_stats=1 -artifact_prefix=$(FUZZ_DIR)/findings/$$t/ \
	      $(FUZZ_DIR)/corpus/$$t fuzz/corpus/$$t 2> $(FUZZ_DIR)/fuzz_$$t.log; then \
	    passed=$$((passed + 1)); \
	    grep -E '^(#[0-9]+[[:space:]]+DONE|stat::number_of_executed_units)' $(FUZZ_DIR)/fuzz_$$t.log; \
	  else \
	    failed=$$((failed + 1)); tail -n 60 $(FUZZ_DIR)/fuzz_$$t.log; echo "fuzz_$$t: FAILED"; \
	  fi; \
	done; \
	echo "fuzz: $$passed passed, $$failed failed"; [ $$failed -eq 0 ]
# A Debian package with belsetup, in $(BUILD_DIR): belvora_<version>_<arch>.deb
package: build
	cmake --build $(BUILD_DIR) --target package

bench: bootstrap
	cmake -S . -B $(BUILD_DIR)-bench -G Ninja -DCMAKE_BUILD_TYPE=Release -DBELVORA_BENCH=ON -DBELVORA_TESTS=OFF
	cmake --build $(BUILD_DIR)-bench -j $(JOBS)

clean:
	rm -rf $(BUILD_DIR) $(BUILD_DIR)-bench $(ASAN_DIR) $(FUZZ_DIR)
