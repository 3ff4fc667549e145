#!/usr/bin/python3
"""A radio station on loopback for the tests: serves an MP3 file in an endless
loop, at its bit rate after a two-second burst, as an HTTP stream.

    radio_station.py FILE.mp3 BYTES_PER_SECOND

Prints its port on the first line, then one line per request ("GET /path").
Paths:
  /live.mp3     the endless stream
  /drop.mp3     the stream, but the first connection is closed after two seconds
  /silent       accepts and reads the request, then never answers
  /page.html    an HTML page (status 200, text/html)
  /hls.m3u8     an HLS playlist of thirty copies of the file, /seg.mp3
  /local.m3u8   an HLS playlist whose segment is the file on this machine
anything else   404
"""
import socket
import sys
import threading
import time

data = open(sys.argv[1], "rb").read()
rate = int(sys.argv[2])
drops = {"/drop.mp3": 1}
lock = threading.Lock()
stop = threading.Event()


def stream(conn, limit=None):
    conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\nicy-name: test\r\n\r\n")
    pos = 0
    sent = 0
    chunk = rate // 10
    start = time.monotonic()
    burst = 2 * rate
    while not stop.is_set():
        if limit is not None and sent >= limit:
            return
        piece = bytearray()
        while len(piece) < chunk:
            take = data[pos:pos + chunk - len(piece)]
            piece += take
            pos = (pos + len(take)) % len(data)
        conn.sendall(piece)
        sent += len(piece)
        # Real time after the burst.
        due = start + max(0, sent - burst) / rate
        delay = due - time.monotonic()
        if delay > 0:
            time.sleep(delay)


def serve(conn):
    try:
        request = b""
        while b"\r\n\r\n" not in request:
            more = conn.recv(4096)
            if not more:
                return
            request += more
        path = request.split(b" ")[1].decode("latin-1")
        print("GET", path[:80], flush=True)
        if path == "/live.mp3":
            stream(conn)
        elif path == "/drop.mp3":
            with lock:
                first = drops[path] > 0
                drops[path] -= 1
            stream(conn, 2 * rate if first else None)
        elif path == "/silent":
            stop.wait()
        elif path == "/page.html":
            page = b"<!DOCTYPE html><html><body><h1>Radio</h1>" + b"<p>x</p>" * 2000 + b"</body></html>"
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: text/html\r\n\r\n" + page)
        elif path in ("/hls.m3u8", "/local.m3u8"):
            segment = "/seg.mp3" if path == "/hls.m3u8" else "file://" + sys.argv[1]
            lines = ["#EXTM3U", "#EXT-X-VERSION:3", "#EXT-X-TARGETDURATION:2"]
            lines += ["#EXTINF:2.0,", segment] * 30 + ["#EXT-X-ENDLIST", ""]
            body = "\n".join(lines).encode()
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: application/vnd.apple.mpegurl\r\n"
                         b"Content-Length: %d\r\n\r\n" % len(body) + body)
        elif path == "/seg.mp3":
            conn.sendall(b"HTTP/1.0 200 OK\r\nContent-Type: audio/mpeg\r\n"
                         b"Content-Length: %d\r\n\r\n" % len(data) + data)
        else:
            conn.sendall(b"HTTP/1.0 404 Not Found\r\nContent-Length: 0\r\n\r\n")
    except OSError:
        pass
    finally:
        conn.close()


def main():
    server = socket.socket()
    server.setsockopt(socket.SOL_SOCKET, socket.SO_REUSEADDR, 1)
    server.bind(("127.0.0.1", 0))
    server.listen(16)
    print(server.getsockname()[1], flush=True)
    # Ends with its parent (the test closes standard input).
    threading.Thread(target=lambda: (sys.stdin.read(), stop.set()), daemon=True).start()
    server.settimeout(0.2)
    while not stop.is_set():
        try:
            conn, _ = server.accept()
        except socket.timeout:
            continue
        except OSError:
            break
        conn.settimeout(None)
        threading.Thread(target=serve, args=(conn,), daemon=True).start()


main()
