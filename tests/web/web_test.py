#!/usr/bin/python3
"""The browser build in a real browser: Debian's chromium, headless, driven through its DevTools protocol.

    tests/web/web_test.py BUILD_WEB_DIR HEADLESS_BINARY

Serves BUILD_WEB_DIR with tools/serve_web.py and checks, each in a fresh browser profile unless said:
  - the page loads and plays with no error in the console;
  - level 1 is won by touch events on the canvas, the win screen's claim pays 75 coins;
  - a reload keeps level 2 and the 75 coins (the saves are in IndexedDB), and so do a reload and a
    closed tab in the instant after the claim;
  - with the browser's own sound rule, sound is held back until the first real input event and runs
    after it, and the settings' sound switch silences what reaches the speakers;
  - with IndexedDB refused, the game still plays and the page says that progress is not kept;
  - a screenshot of level 1 matches the headless build's screenshot of the same frame;
  - a broken level file gives the same message as the headless build;
  - the editor's copy of the levels follows a newer build where the designer left it alone;
  - the page's link opens the level editor (?editor): a level made with its toolbar plays in place and
    comes back, and its save is kept in the page's storage and offered as a download with an order that
    lists only the designer's levels;
  - the editor's autosave (of a saved file, and of a new level with no file yet) survives a reload, a
    closed tab and a killed renderer right after an edit;
  - the service worker keeps one build's files, a new build replaces them, and the page starts again
    with the server gone.
When chromium cannot start at all, it says so on one line and exits 0 with "SKIPPED" in it.
"""
import json
import os
import socket
import subprocess
import sys
import tempfile
import time

sys.path.insert(0, os.path.dirname(os.path.abspath(__file__)))
from cdp import Browser, ProtocolError, find_chromium  # noqa: E402

from PIL import Image, ImageChops  # noqa: E402

ROOT = os.path.dirname(os.path.dirname(os.path.dirname(os.path.abspath(__file__))))
SOLUTION = [("ana", "taxi_r0c0"), ("leo", "taxi_r0c1"), ("mei", "taxi_r1c0")]
failures = []


def check(ok, what):
    print(("ok: " if ok else "FAILED: ") + what, flush=True)
    if not ok:
        failures.append(what)
    return ok


def free_port():
    with socket.socket() as s:
        s.bind(("127.0.0.1", 0))
        return s.getsockname()[1]


class Server:
    def __init__(self, web_dir):
        self.port = free_port()
        self.proc = subprocess.Popen([sys.executable, os.path.join(ROOT, "tools", "serve_web.py"), "--dir", web_dir,
                                      "--port", str(self.port), "--quiet"], stdout=subprocess.PIPE, text=True)
        line = self.proc.stdout.readline()
        if "http://127.0.0.1:%d/" % self.port not in line:
            raise RuntimeError("the server did not start: " + line)
        self.url = "http://127.0.0.1:%d/" % self.port

    def stop(self):
        if self.proc.poll() is None:
            self.proc.terminate()
            self.proc.wait(10)


def state(b):
    lines = b.evaluate("window.seatmates.lines('state')")
    return lines[-1] if lines else {}


def open_game(b, url, timeout=60):
    b.navigate(url)
    b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", timeout, "the game's first frame")
    # Past the loading wait: the level is in play.
    b.wait_for("(() => { const s = window.seatmates.lines('state').pop(); return s && s.scene === 'Game' && "
               "s.loading === false && s.levelId !== null; })()", 30, "the level in play")


def canvas_geometry(b):
    return b.evaluate("(() => { const c = document.getElementById('canvas'); const r = c.getBoundingClientRect();"
                      " return {left: r.left, top: r.top, width: r.width, height: r.height,"
                      " pw: c.width, ph: c.height}; })()")


def to_css(geo, x, y):
    """Game pixels (origin bottom-left) to the page's CSS pixels."""
    return (geo["left"] + x * geo["width"] / geo["pw"], geo["top"] + (geo["ph"] - y) * geo["height"] / geo["ph"])


def play_gesture(b, plan, geo, touch=True):
    """Sends a runner gesture plan as real input: each event once the page has drawn as many frames since
    the first as the plan counts (and no sooner than 1/60 s a frame), so a busy machine's slow frames do
    not squeeze the gesture."""
    frames = "window.seatmates.frameCost(false).frames"
    start, first = time.time(), b.evaluate(frames)
    for frame, kind, x, y in plan["gesture"]:
        due = start + frame / 60.0
        if due > time.time():
            b.pump(due - time.time())
        end = time.time() + 5
        while b.evaluate(frames) - first < frame and time.time() < end:
            b.pump(0.01)
        cx, cy = to_css(geo, x, y)
        if touch:
            b.touch({"down": "touchStart", "move": "touchMove", "up": "touchEnd"}[kind], cx, cy)
        else:
            if kind == "down":  # a real mouse moves there first
                b.mouse("mouseMoved", cx, cy, buttons=0)
            b.mouse({"down": "mousePressed", "move": "mouseMoved", "up": "mouseReleased"}[kind], cx, cy)
    b.pump(0.3)


def win_level_one(b, touch=True):
    geo = canvas_geometry(b)
    for who, seat in SOLUTION:
        plan = b.evaluate("window.seatmates.lines(%s)[0]" % json.dumps("gesture drop %s %s" % (who, seat)))
        play_gesture(b, plan, geo, touch)
        seated = {c["id"]: c["seat"] for c in state(b)["characters"]}
        check(seated.get(who) == seat, "%s is seated on %s by %s events (seats: %s)" %
              (who, seat, "touch" if touch else "mouse", seated))
    b.wait_for("(() => { const s = window.seatmates.lines('state').pop();"
               " return s.popups.some((p) => p.name === 'GameClear'); })()", 10, "the win screen")


def claim(b):
    # The claim button answers once the win screen has opened.
    end = time.time() + 10
    while True:
        out = b.evaluate("window.seatmates.run('click buttonClaim')")
        if '"error"' not in out or time.time() > end:
            break
        b.pump(0.2)
    check('"error"' not in out, "the win screen's claim button is clicked (%s)" % out.strip())
    b.wait_for("(() => { const s = window.seatmates.lines('state').pop(); return s.coins === 75 && s.level === 2"
               " && s.loading === false && s.levelId !== 'level01'; })()", 20, "level 2 with 75 coins")


def wait_level_in_play(b, what):
    b.wait_for("!window.__gone && window.seatmates && window.seatmates.firstFrameAt !== null", 60,
               "the first frame " + what)
    b.wait_for("(() => { const s = window.seatmates.lines('state').pop(); return s && s.loading === false"
               " && s.levelId !== null; })()", 30, "the level in play " + what)


def go_away_at_once(b, url, how, script):
    """Runs runner lines and, in the same instant, makes the page go away: "reload" or "close" (its tab
    closed) in the same task as the lines, or "kill" (its renderer crashed right after them, as the
    system kills a tab in the background: no event or callback of the page runs). Then opens the game
    again in the same profile."""
    if how == "kill":
        # Right after the task that made the save: a kill inside that task (before the page's code
        # returns to the browser) loses it, as the browser sends the page's storage requests on only then.
        out = b.evaluate("window.seatmates.run(%s)" % json.dumps(script))
        check('"error"' not in out, "%r runs before the kill (%s)" % (script, out.strip()))
        b.crash()
        b.close_page_and_open(url)
        return
    end = time.time() + 10
    # The old page is marked, so the wait below knows the new one from it.
    action = "window.__gone = true; location.reload()" if how == "reload" else "void 0"
    while True:  # a button that is still opening answers with an error: again a moment later
        out = b.evaluate("(() => { const out = window.seatmates.run(%s);"
                         " if (!out.includes('\"error\"')) { %s; } return out; })()" % (json.dumps(script), action))
        if '"error"' not in out or time.time() > end:
            break
        b.pump(0.2)
    check('"error"' not in out, "%r runs (%s)" % (script, out.strip()))
    if how == "close":
        b.close_page_and_open(url)


HOW = {"reload": "a reload", "close": "a closed tab", "kill": "a killed renderer"}


def test_saves_then_page_gone(url):
    """A save survives the page going away in the same instant it is made: a claim's coins, and a switch
    of the settings (whose loss nothing else would make good)."""
    for how in HOW:
        b = Browser(touch=True)
        try:
            open_game(b, url)
            win_level_one(b, touch=True)
            if how == "kill":
                b.pump(2)  # the win screen has opened: the claim answers the first click
            go_away_at_once(b, url, how, "click buttonClaim")
            wait_level_in_play(b, "after the page went away")
            s = state(b)
            check(s.get("level") == 2 and s.get("coins") == 75, "a claim and at once %s: level %s with %s coins"
                  " (expected 2 with 75)" % (HOW[how], s.get("level"), s.get("coins")))

            b.evaluate("window.seatmates.run('click SettingsButton\\nwait 0.6')")
            go_away_at_once(b, url, how, "click buttonSound")
            wait_level_in_play(b, "after the page went away")
            shown = b.evaluate("window.seatmates.lines('click SettingsButton\\nwait 0.6\\nstate').pop().settings")
            check(shown and shown.get("sound") is False,
                  "sound switched off and at once %s: the settings show %s" % (HOW[how], shown))
            check(b.errors() == [], "no console error after the page went away: %s" % b.errors())
        finally:
            b.close()


# An analyser beside SDL's output: the loudest sample that reached the speakers since the last reset.
METER = ("(() => { if (window.__meter) return true; const sdl = Module.SDL2;"
         " if (!sdl || !sdl.audio || !sdl.audio.scriptProcessorNode) return false;"
         " const an = sdl.audioContext.createAnalyser(); an.fftSize = 2048;"
         " sdl.audio.scriptProcessorNode.connect(an); const buf = new Float32Array(an.fftSize);"
         " const m = {peak: 0, reset() { m.peak = 0; }}; window.__meter = m;"
         " setInterval(() => { an.getFloatTimeDomainData(buf);"
         " for (const v of buf) m.peak = Math.max(m.peak, Math.abs(v)); }, 20); return true; })()")


def test_sound_gate(url):
    """The browser's own rule (no sound before the page has had a real input event) against the game."""
    b = Browser(autoplay="document-user-activation-required")
    try:
        open_game(b, url)
        check(b.evaluate(METER), "the page's sound output can be measured")
        b.pump(0.5)
        peak = b.evaluate("window.__meter.peak")
        check(b.evaluate("window.seatmates.sound()") == "suspended" and peak == 0,
              "before any input the sound is held back (%s, loudest sample %.3f)" %
              (b.evaluate("window.seatmates.sound()"), peak))
        geo = canvas_geometry(b)

        seats = iter(["taxi_r0c0", "taxi_r0c1"] * 4)

        def drag():
            """A real mouse drag of ana to a seat (her alone: the level stays in play): picked and seated
            with a sound each."""
            plan = b.evaluate("window.seatmates.lines(%s)[0]" % json.dumps("gesture drop ana " + next(seats)))
            play_gesture(b, plan, geo, touch=False)

        def settings(*buttons):
            """Switches through the settings panel by the runner (no input event reaches the browser)."""
            script = "click SettingsButton\nwait 0.6\n" + "".join("click %s\nwait 0.1\n" % x for x in buttons)
            b.evaluate("window.seatmates.run(%s)" % json.dumps(script + "click buttonClose\nwait 0.6\n"))

        settings("buttonMusic")  # only sound effects from here on
        check(b.evaluate("window.seatmates.sound()") == "suspended",
              "the runner's clicks are no input events: still held back")
        drag()
        b.wait_for("window.seatmates.sound() === 'running'", 5, "the sound running after the first input")
        check(True, "the first real input lets the sound run")
        b.evaluate("window.__meter.reset()")
        drag()
        b.pump(0.6)
        loud = b.evaluate("window.__meter.peak")
        check(loud > 0.01, "with sound on a drag is heard (loudest sample %.3f)" % loud)

        settings("buttonSound")
        b.pump(0.3)
        b.evaluate("window.__meter.reset()")
        drag()
        drag()
        b.pump(0.6)
        muted = b.evaluate("window.__meter.peak")
        check(b.evaluate("window.seatmates.sound()") == "running" and muted == 0,
              "the settings' sound switch silences the drags (loudest sample %.4f)" % muted)

        settings("buttonSound")
        b.evaluate("window.__meter.reset()")
        drag()
        b.pump(0.6)
        again = b.evaluate("window.__meter.peak")
        check(again > 0.01, "switched on again, a drag is heard (loudest sample %.3f)" % again)
        check(b.errors() == [], "no console error with the sound gate: %s" % b.errors())
    finally:
        b.close()


def test_play_save_reload(url):
    b = Browser(width=390, height=844, scale=2, touch=True)  # a phone
    try:
        open_game(b, url)
        geo = canvas_geometry(b)
        check(abs(geo["width"] / geo["height"] - 9 / 16) < 0.01,
              "the canvas keeps the portrait shape (%.0fx%.0f CSS px)" % (geo["width"], geo["height"]))
        check(geo["pw"] >= 2 * geo["width"] - 2, "the canvas draws at the device's pixel ratio (%dx%d pixels)" %
              (geo["pw"], geo["ph"]))
        win_level_one(b, touch=True)
        claim(b)
        s = state(b)
        check(s.get("coins") == 75 and s.get("level") == 2, "the claim paid 75 coins and level 2 is next")
        b.wait_for("window.seatmates.saves > 0", 10, "a save copied to IndexedDB")
        b.reload()
        b.pump(0.5)
        b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60, "the first frame after a reload")
        b.wait_for("(() => { const s = window.seatmates.lines('state').pop(); return s && s.loading === false"
                   " && s.levelId !== null; })()", 30, "the level in play after the reload")
        s = state(b)
        check(s.get("level") == 2 and s.get("coins") == 75,
              "after a reload: level %s with %s coins (expected 2 with 75)" % (s.get("level"), s.get("coins")))
        check(b.errors() == [], "no console error while playing: %s" % b.errors())
    finally:
        b.close()


def test_mouse_and_pause(url):
    b = Browser()
    try:
        open_game(b, url)
        check(b.errors() == [], "the page loads with no console error: %s" % b.errors())
        title = b.evaluate("document.title")
        check(title == "Seatmates", "the tab's title is %r" % title)
        icon = b.evaluate("document.querySelector('link[rel=icon]').href")
        check(icon.endswith("icon.svg"), "the page names its icon")
        csp = b.evaluate("document.querySelector('meta[http-equiv=Content-Security-Policy]').content")
        check("default-src 'self'" in csp and "'unsafe-inline'" not in csp and "'unsafe-eval'" not in csp,
              "the page's Content-Security-Policy allows only its own files")
        win_level_one(b, touch=False)
        claim(b)
        # Hiding the tab is the app's pause: the ad policy and the player record see it.
        b.send("Emulation.setFocusEmulationEnabled", {"enabled": False})
        b.evaluate("Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'hidden'});"
                   "Object.defineProperty(document, 'hidden', {configurable: true, get: () => true});"
                   "document.dispatchEvent(new Event('visibilitychange'))")
        paused = state(b).get("appPaused")
        b.evaluate("Object.defineProperty(document, 'visibilityState', {configurable: true, get: () => 'visible'});"
                   "Object.defineProperty(document, 'hidden', {configurable: true, get: () => false});"
                   "document.dispatchEvent(new Event('visibilitychange'))")
        resumed = state(b).get("appPaused")
        check(paused is True and resumed is False,
              "hiding the tab pauses the app and showing it resumes (paused: %s, then %s)" % (paused, resumed))
        check(b.errors() == [], "no console error with the mouse: %s" % b.errors())
    finally:
        b.close()


def test_refused_storage(url):
    b = Browser()
    try:
        b.send("Page.addScriptToEvaluateOnNewDocument",
               {"source": "Object.defineProperty(window, 'indexedDB', {get: () => undefined});"})
        open_game(b, url)
        notice = b.evaluate("document.getElementById('notice').hidden ? '' : document.getElementById('notice').textContent")
        check("progress" in notice and "lost" in notice, "a refused store shows a clear notice: %r" % notice)
        win_level_one(b, touch=True)
        claim(b)
        check(b.errors() == [], "no console error with saves refused: %s" % b.errors())
    finally:
        b.close()


def headless_run(binary, script, *flags):
    import shutil
    data = tempfile.mkdtemp(prefix="seatmates-web-test-")
    env = dict(os.environ, SDL_AUDIODRIVER="dummy", ASAN_OPTIONS="detect_leaks=0")
    try:
        return subprocess.run([binary, "--headless", "--script", "-", "--data-dir", data, *flags], input=script,
                              capture_output=True, text=True, env=env, cwd=data, timeout=300)
    finally:
        shutil.rmtree(data, ignore_errors=True)


def test_screenshot(url, binary, work):
    reference = os.path.join(work, "headless-level1.png")
    run = headless_run(binary, "wait 3\nscreenshot %s\n" % reference)
    if not check(run.returncode == 0 and os.path.exists(reference), "the headless build's screenshot of level 1"):
        print(run.stderr)
        return
    b = Browser(width=540, height=960, scale=1)
    try:
        open_game(b, url)
        b.pump(1.5)
        shot = os.path.join(work, "browser-level1.png")
        b.screenshot(shot)
    finally:
        b.close()
    a = Image.open(reference).convert("RGB")
    c = Image.open(shot).convert("RGB")
    if not check(a.size == c.size, "the screenshots have one size (%s, %s)" % (a.size, c.size)):
        return
    diff = ImageChops.difference(a, c).convert("L")
    hist = diff.histogram()
    total = a.size[0] * a.size[1]
    mean = sum(i * n for i, n in enumerate(hist)) / total
    far = sum(hist[48:]) / total
    check(mean < 4 and far < 0.02, "level 1 in the browser matches the headless screenshot "
          "(mean difference %.2f of 255, %.2f%% of pixels off by more than 48)" % (mean, 100 * far))


def test_broken_level(url, binary, work):
    broken = '{"format": 1, "levelId": '
    levels = os.path.join(work, "levels")
    os.makedirs(levels, exist_ok=True)
    with open(os.path.join(levels, "order.json"), "w") as f:
        f.write('["level01.json"]')
    with open(os.path.join(levels, "level01.json"), "w") as f:
        f.write(broken)
    run = headless_run(binary, "state\n", "--levels", levels)
    desktop = [l for l in run.stderr.splitlines() if "level01.json" in l]
    check(run.returncode == 1 and desktop, "the headless build refuses the broken level: %s" % desktop)
    b = Browser()
    try:
        b.send("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "window.seatmatesBeforeStart = (FS) => {"
            " FS.writeFile('/content/levels/order.json', '[\"level01.json\"]');"
            " FS.writeFile('/content/levels/level01.json', %s); };" % json.dumps(broken))})
        b.navigate(url)
        b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60, "the first frame")
        b.pump(1)
        page = [e.split("console.error: ", 1)[1] for e in b.errors() if "level01.json" in e]
        # The same words; only the folder differs (content/levels in the page).
        same = [d.replace(levels, "/content/levels") for d in desktop]
        check(page and page == same, "the page gives the same message as the desktop:\n  page: %s\n  desktop: %s" %
              (page, same))
    finally:
        b.close()


def test_offline(web_dir):
    """Offline after the first visit; a new build replaces the cached one."""
    import re
    import shutil
    site = tempfile.mkdtemp(prefix="seatmates-site-")
    for name in os.listdir(web_dir):
        full = os.path.join(web_dir, name)
        if os.path.isfile(full) and not os.path.islink(full):
            shutil.copy(full, site)
    profile = tempfile.mkdtemp(prefix="seatmates-chromium-")
    server = Server(site)
    b = Browser(profile=profile)
    keys = "caches.keys().then((k) => k.filter((n) => n.startsWith('seatmates-')))"
    try:
        open_game(b, server.url)
        b.wait_for("navigator.serviceWorker.controller !== null", 30, "the service worker in control")
        cached = b.evaluate("caches.keys().then((keys) => Promise.all(keys.map((k) => caches.open(k)"
                            ".then((c) => c.keys())))).then((lists) => lists.map((l) => l.length))", True)
        check(len(cached) == 1 and cached[0] >= 11, "one build's files are cached (%s)" % cached)
        first = b.evaluate(keys, True)
        # A new build: one file changes, and with it the build's name in sw.js.
        with open(os.path.join(site, "page.css"), "a") as f:
            f.write("\n/* the next build */\n")
        sw = open(os.path.join(site, "sw.js")).read()
        with open(os.path.join(site, "sw.js"), "w") as f:
            f.write(re.sub(r"const BUILD = '[0-9a-f]+';", "const BUILD = '00000000000next';", sw))
        b.reload()
        b.pump(0.5)
        b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60, "the first frame after a reload")
        end = time.time() + 30
        now = None
        while time.time() < end:
            try:
                now = b.evaluate(keys, True)
            except ProtocolError:  # the page navigated meanwhile
                now = None
            if now == ["seatmates-00000000000next"]:
                break
            b.pump(0.3)
        check(now == ["seatmates-00000000000next"] and now != first,
              "a new build replaces the cached one (caches %s, then %s)" % (first, now))
        server.stop()
        open_game(b, server.url)
        check(state(b).get("levelId") == "level01", "with the server gone the page starts from its offline copy")
        css = b.evaluate("fetch('page.css').then((r) => r.text())", True)
        check("the next build" in css, "offline, the page is the new build's")
        check(not b.errors(), "no console error offline: %s" % b.errors())
    finally:
        b.close()
        server.stop()
        shutil.rmtree(profile, ignore_errors=True)
        shutil.rmtree(site, ignore_errors=True)

def test_editor(url):
    """The level editor from the page's link: a level made on screen, played in place and back, saved
    into the page's storage and offered as a download."""
    b = Browser(width=1200, height=900, scale=1)  # wider than the game: the link shows beside it
    try:
        b.navigate(url)
        b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60, "the game's first frame")
        link = b.evaluate("(() => { const a = document.getElementById('mode-link');"
                          " return a && getComputedStyle(a).display !== 'none' ? a.getAttribute('href') : null; })()")
        check(link == "?editor", "the page shows a link to the level editor (%s)" % link)
        b.navigate(url + "?editor")
        b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60, "the editor's first frame")
        s = state(b)
        check(s.get("scene") == "Editor", "?editor opens the editor scene (%s)" % s.get("scene"))
        steps = ("click EditorAreas\nclick EditorLook_taxi_red\nclick EditorPeople\nclick EditorPersonAdd\n"
                 "click EditorPersonAdd\neditor {\"op\":\"panel\"}")
        out = b.evaluate("window.seatmates.run(%s)" % json.dumps(steps))
        check('"error"' not in out, "a taxi and two passengers placed with the toolbar (%s)" % out.strip()[:300])
        undo = state(b)["editor"]["undo"]
        out = b.evaluate("window.seatmates.run('click EditorPlay\\nwait 3')")
        s = state(b)
        check(s.get("scene") == "Game" and s.get("levelId") == "new_level",
              "the level plays in place (%s, %s)" % (s.get("scene"), s.get("levelId")))
        b.evaluate("window.seatmates.run('click EditorBack\\nwait 1')")
        s = state(b)
        check(s.get("scene") == "Editor" and s["editor"]["undo"] == undo,
              "back in the editor with its history (%s, undo %s)" % (s.get("scene"), (s.get("editor") or {}).get("undo")))
        downloads = tempfile.mkdtemp(prefix="seatmates-downloads-")
        b.send("Page.setDownloadBehavior", {"behavior": "allow", "downloadPath": downloads})
        b.evaluate("window.seatmates.run('click EditorSave\\nclick EditorAddToOrder')")
        saved = b.evaluate("window.seatmates.downloads")
        check("new_level.json" in (saved or []), "the saved level is offered as a download (%s)" % saved)
        # The order offered lists the designer's level only (not the build's levels copied beside it),
        # so the two downloads play from a folder of their own.
        order = os.path.join(downloads, "order.json")
        end = time.time() + 10
        while not (os.path.exists(order) and os.path.exists(os.path.join(downloads, "new_level.json"))) \
                and time.time() < end:
            b.pump(0.2)
        listed = json.load(open(order)) if os.path.exists(order) else None
        check(listed == ["new_level.json"], "the order downloaded lists the designer's level only (%s)" % listed)
        exists = b.evaluate("(() => { try { return Module.FS.stat('/save/levels/new_level.json').size > 0; }"
                            " catch (e) { return false; } })()")
        check(exists, "the saved level is in the page's storage")
    finally:
        b.close()


def test_editor_levels_follow_the_build(url):
    """The editor's copy of the levels in the page's storage follows a newer build wherever the designer
    has not changed it; a level the designer saved stays theirs."""
    def read(b, name):
        return b.evaluate("(() => { try { return Module.FS.readFile('/save/levels/%s', {encoding: 'utf8'}); }"
                          " catch (e) { return null; } })()" % name)

    def first_frame(b):
        b.navigate(url + "?editor")
        b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60, "the editor's first frame")

    b = Browser()
    try:
        first_frame(b)
        steps = ('editor {"op":"open","path":"/save/levels/level01.json"}\n'
                 'editor {"op":"set","field":"timeLimit","value":95}\neditor {"op":"save"}')
        out = b.evaluate("window.seatmates.run(%s)" % json.dumps(steps))
        check('"error"' not in out, "the designer saves level01 with a time limit of their own (%s)" % out.strip()[:300])
        mine, old02 = read(b, "level01.json"), read(b, "level02.json")
        check(mine and '"timeLimit": 95' in mine and old02, "both copies are in the page's storage")
        # A newer build: its level01 and level02 differ from the ones copied.
        newer = {}
        for name, limit in (("level01.json", 111), ("level02.json", 123)):
            level = json.loads(b.evaluate("Module.FS.readFile('/content/levels/%s', {encoding: 'utf8'})" % name))
            level["timeLimit"] = limit
            newer[name] = json.dumps(level, indent=2) + "\n"
        b.send("Page.addScriptToEvaluateOnNewDocument", {"source": (
            "window.seatmatesBeforeStart = (FS) => {" +
            "".join(" FS.writeFile('/content/levels/%s', %s);" % (n, json.dumps(t)) for n, t in newer.items()) +
            " };")})
        first_frame(b)
        check(read(b, "level02.json") == newer["level02.json"],
              "the copy the designer left alone is the newer build's level02")
        check(read(b, "level01.json") == mine, "the designer's level01 is kept as they saved it")
        s = state(b)
        check(s.get("scene") == "Editor", "the editor opens on the folder (%s)" % s.get("scene"))
    finally:
        b.close()


def test_editor_autosave_page_gone(url):
    """The editor's autosave survives the page going away right after an edit (a reload, a closed tab, a
    killed renderer): a new level that has no file yet comes back by itself at the next ?editor, and an
    edit of a saved file comes back with Files, then Recover."""
    editor = url + "?editor"
    for how in HOW:
        b = Browser()
        try:
            b.navigate(editor)
            b.wait_for("window.seatmates && window.seatmates.firstFrameAt !== null", 60, "the editor's first frame")
            # Saved once (a file in the page's storage), then edited and at once gone.
            out = b.evaluate("window.seatmates.run(%s)" % json.dumps(
                'editor {"op":"open","path":"/save/levels/level01.json"}\n'
                'editor {"op":"set","field":"timeLimit","value":95}\neditor {"op":"save"}'))
            check('"error"' not in out, "level01 saved in the page's storage (%s)" % out.strip()[:300])
            go_away_at_once(b, editor, how, 'editor {"op":"set","field":"timeLimit","value":40}')
            b.wait_for("!window.__gone && window.seatmates && window.seatmates.firstFrameAt !== null", 60,
                       "the editor's first frame after " + HOW[how])
            opened = b.evaluate("window.seatmates.lines(%s).pop()" % json.dumps(
                'editor {"op":"open","path":"/save/levels/level01.json"}'))
            check((opened or {}).get("editor", {}).get("autosave") is True,
                  "level01 edited and at once %s: the editor offers its autosave (%s)" % (HOW[how], opened))
            s = b.evaluate("window.seatmates.lines('click EditorFiles\\nclick EditorRecover\\nstate').pop()")
            check(s["editor"]["level"].get("timeLimit") == 40,
                  "Files, Recover after %s: the edit is back (time limit %s, expected 40)"
                  % (HOW[how], s["editor"]["level"].get("timeLimit")))

            # A new level with no file yet: two edits on screen, the page gone right after the second.
            b.evaluate("window.seatmates.run('click EditorFiles\\nclick EditorNew')")
            go_away_at_once(b, editor, how, "click EditorAreas\nclick EditorLook_taxi_red\nclick EditorPeople\n"
                            "click EditorPersonAdd")
            b.wait_for("!window.__gone && window.seatmates && window.seatmates.firstFrameAt !== null", 60,
                       "the editor's first frame after " + HOW[how])
            s = state(b)
            level = s["editor"]["level"]
            check(len(level.get("areas", [])) == 1 and len(level.get("characters", [])) == 1,
                  "a new level edited and at once %s: it comes back with its taxi and passenger (%d areas, %d"
                  " passengers)" % (HOW[how], len(level.get("areas", [])), len(level.get("characters", []))))
            check("unsaved level from last time is back" in s["editor"]["tools"]["status"],
                  "the status line says the unsaved level is back (%s)" % s["editor"]["tools"]["status"])
            check(b.errors() == [], "no console error in the editor after %s: %s" % (HOW[how], b.errors()))
        finally:
            b.close()


def main():
    if len(sys.argv) != 3:
        print(__doc__)
        return 2
    web_dir, binary = os.path.abspath(sys.argv[1]), os.path.abspath(sys.argv[2])
    if not find_chromium():
        print("SKIPPED the browser tests: no chromium is installed (scripts/deps.sh test installs it)")
        return 0
    try:
        Browser().close()
    except Exception as e:  # the browser truly cannot run here
        print("SKIPPED the browser tests: chromium cannot start here (%s)" % e)
        return 0
    work = tempfile.mkdtemp(prefix="seatmates-web-")
    server = Server(web_dir)
    try:
        for name, test in [("touch, saves and reload", lambda: test_play_save_reload(server.url)),
                           ("a save, then at once the page goes away",
                            lambda: test_saves_then_page_gone(server.url)),
                           ("sound held back until the first input", lambda: test_sound_gate(server.url)),
                           ("mouse, page and pause", lambda: test_mouse_and_pause(server.url)),
                           ("refused storage", lambda: test_refused_storage(server.url)),
                           ("screenshot", lambda: test_screenshot(server.url, binary, work)),
                           ("broken level", lambda: test_broken_level(server.url, binary, work)),
                           ("level editor", lambda: test_editor(server.url)),
                           ("the editor's levels follow the build",
                            lambda: test_editor_levels_follow_the_build(server.url)),
                           ("the editor's autosave, then at once the page goes away",
                            lambda: test_editor_autosave_page_gone(server.url)),
                           ("offline", lambda: test_offline(web_dir))]:
            print("== browser: " + name, flush=True)
            try:
                test()
            except Exception as e:
                check(False, "%s: %s: %s" % (name, type(e).__name__, e))
    finally:
        server.stop()
        import shutil
        shutil.rmtree(work, ignore_errors=True)
    if failures:
        print("browser tests: %d failed" % len(failures))
        return 1
    print("browser tests: all passed")
    return 0


if __name__ == "__main__":
    sys.exit(main())
