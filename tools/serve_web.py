#!/usr/bin/env python3
"""Serves the browser build (build/web) with a plain static file server.

    tools/serve_web.py [--dir build/web] [--port 8080] [--host 127.0.0.1]

Only the page's own files are served: regular files at the top of the folder with the extensions the
page uses (no folders, no links, no build files). It listens on the loopback address unless --host
says otherwise, sends no special headers, and prints the address to open.
"""
import argparse
import functools
import http.server
import os
import re
import sys

TYPES = {
    ".html": "text/html; charset=utf-8",
    ".js": "text/javascript; charset=utf-8",
    ".css": "text/css; charset=utf-8",
    ".wasm": "application/wasm",
    ".data": "application/octet-stream",
    ".svg": "image/svg+xml",
    ".png": "image/png",
    ".webmanifest": "application/manifest+json",
}
NAME = re.compile(r"^[A-Za-z0-9][A-Za-z0-9._-]*$")


class PageHandler(http.server.SimpleHTTPRequestHandler):
    def __init__(self, *args, root, quiet, **kwargs):
        self.root = root
        self.quiet = quiet
        super().__init__(*args, directory=root, **kwargs)

    def page_file(self):
        path = self.path.split("?", 1)[0].split("#", 1)[0]
        name = "index.html" if path in ("", "/") else path[1:] if path.startswith("/") else ""
        ext = os.path.splitext(name)[1]
        if not NAME.match(name) or ext not in TYPES:
            return None, None
        full = os.path.join(self.root, name)
        if os.path.islink(full) or not os.path.isfile(full):
            return None, None
        return full, TYPES[ext]

    def send_head(self):
        full, ctype = self.page_file()
        if not full:
            self.send_error(404, "Not a file of the game's page")
            return None
        try:
            f = open(full, "rb")
        except OSError:
            self.send_error(404, "Not found")
            return None
        size = os.fstat(f.fileno()).st_size
        self.send_response(200)
        self.send_header("Content-Type", ctype)
        self.send_header("Content-Length", str(size))
        # Always asked again (cheap on a local server); the service worker keeps the offline copy.
        self.send_header("Cache-Control", "no-cache")
        self.end_headers()
        return f

    def log_message(self, fmt, *args):
        if not self.quiet:
            super().log_message(fmt, *args)


def main():
    parser = argparse.ArgumentParser(description="Serve the browser build of Seatmates.")
    parser.add_argument("--dir", default="build/web", help="the build folder (default build/web)")
    parser.add_argument("--port", type=int, default=8080, help="the port (default 8080)")
    parser.add_argument("--host", default="127.0.0.1",
                        help="the address to listen on (default 127.0.0.1: this machine only)")
    parser.add_argument("--quiet", action="store_true", help="no line per request")
    args = parser.parse_args()
    root = os.path.realpath(args.dir)
    if not os.path.isfile(os.path.join(root, "index.html")):
        print(f"error: {args.dir} holds no index.html: build the browser build first (./play.sh --web)",
              file=sys.stderr)
        return 1
    if not 0 < args.port < 65536:
        print(f"error: --port {args.port} is not a port number (1-65535)", file=sys.stderr)
        return 2
    handler = functools.partial(PageHandler, root=root, quiet=args.quiet)
    try:
        server = http.server.ThreadingHTTPServer((args.host, args.port), handler)
    except OSError as e:
        print(f"error: cannot listen on {args.host}:{args.port}: {e.strerror}", file=sys.stderr)
        return 1
    host = f"[{args.host}]" if ":" in args.host else args.host
    print(f"Seatmates is served at http://{host}:{args.port}/ (Ctrl+C stops it)", flush=True)
    try:
        server.serve_forever()
    except KeyboardInterrupt:
        pass
    return 0


if __name__ == "__main__":
    sys.exit(main())
