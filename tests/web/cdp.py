"""A small driver for Debian's chromium through its DevTools protocol (python3-websocket).

Browser(...) starts a headless chromium with a fresh profile and connects to its first page; send()
calls a protocol method and returns its result; the events that arrive meanwhile are kept in
`events` (console messages, exceptions, log entries) for the tests to read.
"""
import base64
import json
import os
import shutil
import subprocess
import tempfile
import time
import urllib.request

import websocket


def find_chromium():
    for name in ("chromium", "chromium-browser", "google-chrome"):
        path = shutil.which(name)
        if path:
            return path
    return None


class ProtocolError(RuntimeError):
    pass


class Browser:
    def __init__(self, width=540, height=960, scale=1.0, touch=False, profile=None,
                 autoplay="user-gesture-required"):
        """autoplay: chromium's --autoplay-policy. Its "user-gesture-required" holds back media elements
        but not Web Audio in the page itself (there it applies to cross-origin frames only);
        "document-user-activation-required", the desktop browser's own, keeps Web Audio suspended
        until the first real input event."""
        exe = find_chromium()
        if not exe:
            raise RuntimeError("no chromium on PATH")
        self.own_profile = profile is None
        self.profile = profile or tempfile.mkdtemp(prefix="seatmates-chromium-")
        args = [exe, "--headless=new", "--use-angle=swiftshader", "--enable-unsafe-swiftshader",
                "--disable-background-networking", "--disable-component-update", "--disable-sync",
                "--no-first-run", "--no-default-browser-check", "--disable-quic", "--mute-audio",
                f"--autoplay-policy={autoplay}",
                "--disable-background-timer-throttling", "--disable-renderer-backgrounding",
                "--disable-backgrounding-occluded-windows",
                f"--window-size={width},{height}", "--remote-debugging-port=0",
                f"--user-data-dir={self.profile}", "about:blank"]
        if os.geteuid() == 0:
            args.insert(1, "--no-sandbox")  # chromium's sandbox cannot start as root
        self.proc = subprocess.Popen(args, stdout=subprocess.DEVNULL, stderr=subprocess.DEVNULL)
        self.port = self._port()
        self.ws = None
        self.metrics = {"width": width, "height": height, "deviceScaleFactor": scale, "mobile": touch}
        deadline = time.time() + 20
        while self.ws is None:
            with urllib.request.urlopen(f"http://127.0.0.1:{self.port}/json/list") as r:
                pages = [t for t in json.load(r) if t.get("type") == "page"]
            if pages:
                self._attach(pages[0])
            elif time.time() > deadline:
                raise RuntimeError("chromium opened no page")
            else:
                time.sleep(0.1)

    def _attach(self, target):
        self.target = target["id"]
        self.ws = websocket.create_connection(target["webSocketDebuggerUrl"], timeout=60, suppress_origin=True)
        self.next_id = 0
        self.events = []
        for domain in ("Page", "Runtime", "Log"):
            self.send(domain + ".enable")
        self.send("Emulation.setDeviceMetricsOverride", self.metrics)
        if self.metrics["mobile"]:
            self.send("Emulation.setTouchEmulationEnabled", {"enabled": True, "maxTouchPoints": 1})

    def crash(self):
        """Crashes the page's renderer at once (as the system kills a tab) and waits until it is gone."""
        self.next_id += 1
        self.ws.send(json.dumps({"id": self.next_id, "method": "Page.crash", "params": {}}))
        deadline = time.time() + 10
        self.ws.settimeout(1)
        try:
            while time.time() < deadline:
                try:
                    if self._read().get("method") == "Inspector.targetCrashed":
                        break
                except websocket.WebSocketTimeoutException:
                    continue
                except Exception:  # the connection went with the renderer
                    break
        finally:
            self.ws.settimeout(60)

    def close_page_and_open(self, url="about:blank"):
        """Closes this page's tab at once (as a player closing it) and opens a new one in the same browser
        and profile; the driver then drives the new page. Events of the old page are dropped."""
        base = f"http://127.0.0.1:{self.port}/json"
        with urllib.request.urlopen(f"{base}/close/{self.target}") as r:
            r.read()
        try:
            self.ws.close()
        except Exception:
            pass
        request = urllib.request.Request(f"{base}/new?about:blank", method="PUT")
        with urllib.request.urlopen(request) as r:
            target = json.load(r)
        self._attach(target)
        if url != "about:blank":
            self.navigate(url)

    def _port(self):
        path = os.path.join(self.profile, "DevToolsActivePort")
        deadline = time.time() + 30
        while time.time() < deadline:
            if self.proc.poll() is not None:
                raise RuntimeError(f"chromium exited at start with code {self.proc.returncode}")
            try:
                with open(path) as f:
                    first = f.readline().strip()
                if first:
                    return int(first)
            except (OSError, ValueError):
                pass
            time.sleep(0.05)
        raise RuntimeError("chromium did not open its DevTools port")

    def _read(self):
        msg = json.loads(self.ws.recv())
        if "method" in msg:
            self.events.append(msg)
        return msg

    def send(self, method, params=None):
        self.next_id += 1
        mid = self.next_id
        self.ws.send(json.dumps({"id": mid, "method": method, "params": params or {}}))
        while True:
            msg = self._read()
            if msg.get("id") == mid:
                if "error" in msg:
                    raise ProtocolError(f"{method}: {msg['error'].get('message')}")
                return msg.get("result", {})

    def pump(self, seconds):
        """Reads events for `seconds`."""
        end = time.time() + seconds
        self.ws.settimeout(0.05)
        try:
            while time.time() < end:
                try:
                    self._read()
                except websocket.WebSocketTimeoutException:
                    pass
        finally:
            self.ws.settimeout(60)

    def evaluate(self, expression, await_promise=False):
        r = self.send("Runtime.evaluate", {"expression": expression, "returnByValue": True,
                                           "awaitPromise": await_promise})
        if "exceptionDetails" in r:
            d = r["exceptionDetails"]
            text = d.get("exception", {}).get("description") or d.get("text")
            raise ProtocolError(f"page script failed: {text}")
        return r.get("result", {}).get("value")

    def wait_for(self, expression, timeout=30, what=None):
        end = time.time() + timeout
        while time.time() < end:
            try:
                if self.evaluate(expression):
                    return True
            except ProtocolError as e:  # the page is navigating; ask again once it is there
                if "navigated or closed" not in str(e) and "context" not in str(e).lower():
                    raise
            self.pump(0.05)
        raise TimeoutError(f"timed out after {timeout} s waiting for {what or expression}")

    def navigate(self, url):
        self.send("Page.navigate", {"url": url})

    def reload(self):
        self.send("Page.reload", {"ignoreCache": False})

    def screenshot(self, path):
        data = self.send("Page.captureScreenshot", {"format": "png"})["data"]
        with open(path, "wb") as f:
            f.write(base64.b64decode(data))

    def console(self):
        """Every console message of the page so far, as text."""
        return [" ".join(str(a.get("value", a.get("description", ""))) for a in e["params"].get("args", []))
                for e in self.events if e["method"] == "Runtime.consoleAPICalled"]

    def errors(self):
        """Every console error, uncaught exception and error-level log entry so far, as text."""
        out = []
        for e in self.events:
            m, p = e["method"], e.get("params", {})
            if m == "Runtime.consoleAPICalled" and p.get("type") == "error":
                out.append("console.error: " + " ".join(str(a.get("value", a.get("description", "")))
                                                        for a in p.get("args", [])))
            elif m == "Runtime.exceptionThrown":
                d = p.get("exceptionDetails", {})
                out.append("exception: " + (d.get("exception", {}).get("description") or d.get("text", "")))
            elif m == "Log.entryAdded" and p.get("entry", {}).get("level") == "error":
                entry = p["entry"]
                out.append("log: " + entry.get("text", "") + " " + entry.get("url", ""))
        return out

    def touch(self, kind, x, y):
        points = [] if kind == "touchEnd" else [{"x": x, "y": y, "id": 0, "radiusX": 1, "radiusY": 1, "force": 1}]
        self.send("Input.dispatchTouchEvent", {"type": kind, "touchPoints": points})

    def mouse(self, kind, x, y, buttons=1):
        held = buttons if kind != "mouseReleased" else 0
        button = "none" if kind == "mouseMoved" and not held else "left"
        self.send("Input.dispatchMouseEvent", {"type": kind, "x": x, "y": y, "button": button, "buttons": held,
                                               "clickCount": 0 if button == "none" else 1})

    def close(self):
        try:
            if self.ws:
                self.ws.close()
        except Exception:
            pass
        if self.proc.poll() is None:
            self.proc.terminate()
            try:
                self.proc.wait(10)
            except subprocess.TimeoutExpired:
                self.proc.kill()
                self.proc.wait()
        if self.own_profile:
            shutil.rmtree(self.profile, ignore_errors=True)
