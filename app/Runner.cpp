/*
 * Turns script lines into engine calls and prints the answers as JSON lines. Run reads a line,
 * ExecuteLine splits it and looks up the command, and the handler checks its arguments before it
 * acts. Game time moves on only through Frames, which the waits and the input commands share, so
 * the quit flag and the frame budget are enforced in that one place. A handler that refuses its
 * arguments leaves a message, which ExecuteLine prints with the line number.
 */
#include "app/Runner.hpp"

#include <cmath>
#include <iostream>
#include <sstream>

#include "engine/core/Log.hpp"
#include "engine/core/Transform.hpp"
#include "engine/input/Input.hpp"
#include "engine/platform/Clock.hpp"
#include "engine/platform/Prefs.hpp"
#include "engine/platform/ads/AdOverlay.hpp"
#include "engine/platform/ads/Ads.hpp"
#include "engine/render/Screen.hpp"
#include "engine/ui/Button.hpp"
#include "engine/ui/EventSystem.hpp"
#include "engine/ui/RectTransform.hpp"

namespace app {

// The whole word must be used up, so "1.5x" fails, as do "inf" and "nan", which stof itself
// accepts. stof throws on text that is no number or is out of range. On false, `out` may still
// have been written.
bool ParseFloat(const std::string& s, float& out) {
  try {
    size_t used = 0;
    out = std::stof(s, &used);
    return used == s.size() && std::isfinite(out);
  } catch (...) {
    return false;
  }
}

// "1.5" fails because stoi stops after the "1", having used one character of three. A value too
// big for an int throws and also gives false.
bool ParseInt(const std::string& s, int& out) {
  try {
    size_t used = 0;
    out = std::stoi(s, &used);
    return used == s.size();
  } catch (...) {
    return false;
  }
}

namespace {
// What a script may ask for: well beyond any real use, small enough that no count can overflow
// and no single line keeps the run busy for long.
constexpr double kMaxWaitSeconds = 3600;             // one hour of game time per line
constexpr int kMaxFrames = 216000;                   // one hour at 60 frames a second
constexpr long long kMaxClockSeconds = 32000000000;  // about a thousand years
constexpr int kMaxPixels = 1000000;
constexpr float kMaxTimeScale = 100;  // a hundred times normal speed

// Builds the message from the same constants the check uses, so the limits named in it cannot
// drift from those enforced.
template <typename... Parts>
std::string Limits(const char* command, const Parts&... parts) {
  std::ostringstream s;
  s << command << ": ";
  (s << ... << parts);
  return s.str();
}

// Splits at any run of white space and gives quotes no meaning. Commands that take names or text
// with spaces join the words again.
std::vector<std::string> Split(const std::string& line) {
  std::vector<std::string> words;
  std::istringstream in(line);
  std::string w;
  while (in >> w) words.push_back(w);
  return words;
}

bool ArgCount(const std::vector<std::string>& args, size_t n, const std::string& usage, std::string& error) {
  if (args.size() == n) return true;
  error = "usage: " + usage;
  return false;
}

// Queues one pointer event and runs one frame on it, so a press, a move and a release take three
// frames. Bad arguments queue nothing and run no frame.
bool PointerCommand(Runner& r, const std::vector<std::string>& args, std::string& error,
                    eng::PointerEvent::Type type, const char* name) {
  float x, y;
  if (!ArgCount(args, 2, std::string(name) + " X Y", error)) return false;
  if (!ParseFloat(args[0], x) || !ParseFloat(args[1], y) || std::fabs(x) > float(kMaxPixels) ||
      std::fabs(y) > float(kMaxPixels)) {
    error = Limits(name, "X and Y must be numbers of pixels from -", kMaxPixels, " to ", kMaxPixels);
    return false;
  }
  eng::Input::Queue({type, 0, {x, y}, false});
  r.Frames(1);
  return true;
}
}  // namespace

// The topmost visible, interactable button of that name that a finger could press now: on screen with a
// size, not covered at its centre by something drawn above it, and no full-screen advertisement up.
eng::Button* ReachableButton(eng::World& world, const std::string& name, std::string& error) {
  std::vector<eng::Button*> all = eng::FindButtons(world, name);
  if (all.empty()) {
    error = "click: no button named \"" + name + "\"";
    return nullptr;
  }
  // Comes after the name lookup, so a misspelled name is reported as such even while an
  // advertisement is up.
  if (eng::ads::AdNetwork::BlocksInput()) {
    error = "click: an advertisement covers the screen, so \"" + name + "\" cannot be pressed";
    return nullptr;
  }
  std::string covered;
  bool visible = false;
  for (eng::Button* b : all) {
    if (!b->isActiveAndEnabled() || !b->IsInteractable()) continue;
    auto* rect = b->gameObject().GetComponent<eng::RectTransform>();
    if (!rect) return b;  // not a screen control: nothing can cover it
    eng::Rect area = rect->ScreenRect();
    if (area.w < 1 || area.h < 1) continue;
    visible = true;
    eng::Vec2 centre{area.x + area.w / 2, area.y + area.h / 2};
    // A button under the banner is passed over, not refused outright, since another of the same
    // name may still be reachable.
    if (eng::ads::BannerCovers(eng::Screen::size(), centre)) {
      if (covered.empty()) covered = "the banner advertisement";
      continue;
    }
    eng::Graphic* hit = eng::EventSystem::Raycast(centre);
    // Walks up from whatever was hit, so a label or icon inside the button counts as the button
    // itself.
    for (eng::Transform* t = hit ? &hit->transform() : nullptr; t; t = t->parent())
      if (&t->gameObject() == &b->gameObject()) return b;
    // The first thing found in the way is the one named in the error. If the ray hit nothing at
    // all, the message says "covered" without a name.
    if (hit && covered.empty()) covered = hit->gameObject().name;
  }
  if (!visible) {
    error = "click: the button \"" + name + "\" is not shown or not interactable";
  } else {
    error =
        "click: the button \"" + name + "\" is covered" + (covered.empty() ? "" : " by \"" + covered + "\"");
  }
  return nullptr;
}

Runner::Runner(Host& host, std::ostream& out) : host_(host), out_(out) { AddEngineCommands(); }

// Adding a name that is already there replaces the old command. The engine's commands go in from
// the constructor, so one added later under the same name wins.
void Runner::AddCommand(const std::string& name, Command command) { commands_[name] = std::move(command); }
void Runner::AddStateProvider(StateProvider provider) { providers_.push_back(std::move(provider)); }

void Runner::Print(const nlohmann::json& line) {
  // Bytes that are not valid UTF-8 are replaced, where the default would throw. The flush lets a
  // program reading the output see each answer at once.
  out_ << line.dump(-1, ' ', false, nlohmann::json::error_handler_t::replace) << "\n";
  out_.flush();
}

void Runner::Frames(int count) {
  // A negative budget is never counted down and so never ends. With a budget of 5, Frames(3)
  // leaves 2, and Frames(4) then runs only those 2.
  for (int i = 0; i < count && !quit_ && frameBudget_ != 0; ++i) {
    if (frameBudget_ > 0) --frameBudget_;
    // Every answer of the ad network that is due is in before the frame, so runs repeat frame by frame.
    eng::ads::AdNetwork::WaitIdle();
    for (const auto& hook : beforeFrame_) hook();
    host_.application().Frame();
  }
}

void Runner::WaitSeconds(double seconds) {
  double step = host_.application().config().fixedStep;
  // Rounds up to whole frames, less a hair for rounding errors. At 1/60 s a step, 0.05 read as a
  // float comes to 3.00000004 steps, which would otherwise become 4 frames instead of 3. A wait of
  // 0 runs none.
  const double frames = std::ceil(seconds / step - 1e-6);
  if (!(frames > 0)) return;  // also NaN
  Frames(static_cast<int>(std::min(frames, double(kMaxFrames))));
}

nlohmann::json Runner::State() {
  eng::World& w = world();
  nlohmann::json s;
  s["frame"] = w.time().frameCount;
  s["time"] = w.time().time;
  s["unscaledTime"] = w.time().unscaledTime;
  s["scene"] = w.ActiveSceneName();
  s["objects"] = w.ObjectCount();
  s["appPaused"] = w.applicationPaused();
  nlohmann::json log = nlohmann::json::array();
  for (const auto& l : eng::Log::TakeCaptured())
    if (l.level != eng::LogLevel::Info)
      log.push_back((l.level == eng::LogLevel::Error ? "error: " : "warning: ") + l.text);
  s["log"] = log;
  eng::Application& app = host_.application();
  // Null means the frames are not being painted, so there is no count to report; that differs from
  // a count of 0.
  s["textsLeftOut"] = app.PaintsEveryFrame() ? nlohmann::json(app.TextsLeftOut()) : nlohmann::json(nullptr);
  // Providers run last and write into the same object, so a key they share with the fields above
  // replaces the engine's value.
  for (auto& p : providers_) p(w, s);
  return s;
}

// Handlers that feed the game something run one frame before they return, so a `state` on the next
// line already shows the effect. Those that only read or set something run none.
void Runner::AddEngineCommands() {
  AddCommand("press", [](Runner& r, auto& a, std::string& e) {
    return PointerCommand(r, a, e, eng::PointerEvent::Type::Down, "press");
  });
  AddCommand("move", [](Runner& r, auto& a, std::string& e) {
    return PointerCommand(r, a, e, eng::PointerEvent::Type::Move, "move");
  });
  AddCommand("release", [](Runner& r, auto& a, std::string& e) {
    return PointerCommand(r, a, e, eng::PointerEvent::Type::Up, "release");
  });
  AddCommand("wheel", [](Runner& r, auto& a, std::string& e) {
    float x, y, n;
    if (!ArgCount(a, 3, "wheel X Y NOTCHES", e)) return false;
    if (!ParseFloat(a[0], x) || !ParseFloat(a[1], y) || !ParseFloat(a[2], n) ||
        std::fabs(x) > float(kMaxPixels) || std::fabs(y) > float(kMaxPixels) || std::fabs(n) > 100) {
      e = Limits("wheel", "X and Y must be pixels from -", kMaxPixels, " to ", kMaxPixels,
                 ", NOTCHES a number from -100 to 100");
      return false;
    }
    eng::Input::QueueWheel({x, y}, n);
    r.Frames(1);
    return true;
  });
  AddCommand("type", [](Runner& r, auto& a, std::string& e) {
    if (a.empty()) {
      e = "usage: type TEXT (the words are typed with one space between them)";
      return false;
    }
    std::string text;
    // Runs of spaces shrink to one, and text from a '#' on never gets here, because ExecuteLine
    // cuts it off as a comment.
    for (const std::string& w : a) text += (text.empty() ? "" : " ") + w;
    eng::Input::QueueText(text);
    r.Frames(1);
    return true;
  });
  AddCommand("key", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 1, "key backspace|enter|escape", e)) return false;
    const char* typed = a[0] == "backspace" ? "\b"
                        : a[0] == "enter"   ? "\n"
                        : a[0] == "escape"  ? "\x1b"
                                            : nullptr;
    if (!typed) {
      e = "key: the key must be backspace, enter or escape";
      return false;
    }
    // These keys travel as control characters in the same queue as typed text, so they keep their
    // place among the letters.
    eng::Input::QueueText(typed);
    r.Frames(1);
    return true;
  });
  AddCommand("wait", [](Runner& r, auto& a, std::string& e) {
    float s;
    if (!ArgCount(a, 1, "wait SECONDS", e)) return false;
    if (!ParseFloat(a[0], s) || s < 0 || s > kMaxWaitSeconds) {
      e = Limits("wait", "SECONDS must be a number of seconds from 0 to ", kMaxWaitSeconds);
      return false;
    }
    r.WaitSeconds(s);
    return true;
  });
  AddCommand("timescale", [](Runner& r, auto& a, std::string& e) {
    float scale;
    if (!ArgCount(a, 1, "timescale S", e)) return false;
    if (!ParseFloat(a[0], scale) || !(scale >= 0 && scale <= kMaxTimeScale)) {
      e = Limits("timescale", "S must be a number from 0 to ", kMaxTimeScale, " (1 is normal speed)");
      return false;
    }
    // Runs no frame; the new scale stays until another `timescale` or the game itself changes it.
    r.world().time().timeScale = scale;
    return true;
  });
  AddCommand("frames", [](Runner& r, auto& a, std::string& e) {
    int n;
    if (!ArgCount(a, 1, "frames N", e)) return false;
    if (!ParseInt(a[0], n) || n < 0 || n > kMaxFrames) {
      e = Limits("frames", "N must be a whole number from 0 to ", kMaxFrames);
      return false;
    }
    r.Frames(n);
    return true;
  });
  AddCommand("click", [](Runner& r, auto& a, std::string& e) {
    if (a.empty()) {
      e = "usage: click NAME";
      return false;
    }
    std::string name;
    for (const std::string& w : a) name += (name.empty() ? "" : " ") + w;
    eng::Button* b = ReachableButton(r.world(), name, e);
    if (!b) return false;
    // Calls the button directly, without pointer events, which is why ReachableButton has to check
    // first that a finger could have pressed it.
    b->Click();
    r.Frames(1);
    return true;
  });
  AddCommand("app", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 1, "app pause|resume|focus-lost|focus-gained", e)) return false;
    if (a[0] == "pause")
      r.world().SendApplicationPause(true);
    else if (a[0] == "resume")
      r.world().SendApplicationPause(false);
    else if (a[0] == "focus-lost")
      r.world().SendApplicationFocus(false);
    else if (a[0] == "focus-gained")
      r.world().SendApplicationFocus(true);
    else {
      e = "app: expected pause, resume, focus-lost or focus-gained, not \"" + a[0] + "\"";
      return false;
    }
    r.Frames(1);
    return true;
  });
  AddCommand("ads", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 1, "ads fill|nofill|offline|watch|close", e)) return false;
    using eng::ads::AdNetwork;
    if (a[0] == "fill")
      AdNetwork::SetMode(AdNetwork::Mode::Fill);
    else if (a[0] == "nofill")
      AdNetwork::SetMode(AdNetwork::Mode::NoFill);
    else if (a[0] == "offline")
      AdNetwork::SetMode(AdNetwork::Mode::Offline);
    else if (a[0] == "watch" || a[0] == "close") {
      bool ok = a[0] == "watch" ? AdNetwork::FinishShowing() : AdNetwork::CloseShowing();
      if (!ok) {
        e = "ads " + a[0] + ": no advertisement is on screen";
        return false;
      }
      // Frames waits for the network too, but not once the frame budget is spent; waiting here
      // settles the answers in that case as well.
      AdNetwork::WaitIdle();
    } else {
      e = "ads: expected fill, nofill, offline, watch or close, not \"" + a[0] + "\"";
      return false;
    }
    r.Frames(1);
    return true;
  });
  AddCommand("clock", [](Runner& r, auto& a, std::string& e) {
    float s;
    if (!ArgCount(a, 1, "clock +SECONDS", e)) return false;
    // The plus sign marks an advance, not a time to set. "+-5" passes the sign check but parses to
    // -5 and is refused.
    if (a[0].empty() || a[0][0] != '+' || !ParseFloat(a[0].substr(1), s) || s < 0) {
      e = "clock: expected +SECONDS, e.g. clock +3600";
      return false;
    }
    if (s > float(kMaxClockSeconds)) {
      e = Limits("clock", "SECONDS must be at most ", kMaxClockSeconds, " (about a thousand years)");
      return false;
    }
    if (!r.host().clock()) {
      e = "clock: only headless runs have a settable clock";
      return false;
    }
    r.host().clock()->Advance(s);
    r.Frames(1);
    return true;
  });
  AddCommand("screenshot", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 1, "screenshot FILE", e)) return false;
    // Runs no frame first. A path with a space in it counts as two arguments and gets the usage
    // message.
    if (!r.host().application().Screenshot(a[0])) {
      e = "screenshot: could not write " + a[0];
      return false;
    }
    r.Print({{"screenshot", a[0]}});
    return true;
  });
  AddCommand("paint", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 1, "paint window|off", e)) return false;
    if (a[0] != "window" && a[0] != "off") {
      e = "paint: expected window or off, got " + a[0];
      return false;
    }
    r.host().application().PaintEveryFrame(a[0] == "window");
    return true;
  });
  AddCommand("state", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 0, "state", e)) return false;
    r.Print(r.State());
    return true;
  });
  AddCommand("prefs", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 0, "prefs", e)) return false;
    nlohmann::json all = nlohmann::json::object();
    for (const auto& [key, value] : eng::Prefs::All()) {
      if (value.IsInt())
        all[key] = value.AsInt();
      else
        all[key] = value.AsString();
    }
    r.Print({{"prefs", all}});
    return true;
  });
  AddCommand("quit", [](Runner& r, auto& a, std::string& e) {
    if (!ArgCount(a, 0, "quit", e)) return false;
    // Run stops before its next line, and Frames runs nothing more from here on.
    r.quit_ = true;
    return true;
  });
}

bool Runner::ExecuteLine(const std::string& raw, int lineNumber) {
  // With no '#', find gives npos and the whole line is kept. "frames 10 # settle" becomes the
  // command `frames` with the one argument "10".
  std::string line = raw.substr(0, raw.find('#'));
  auto words = Split(line);
  if (words.empty()) return true;
  std::string name = words.front();
  words.erase(words.begin());
  std::string error;
  auto it = commands_.find(name);
  if (it == commands_.end()) {
    error = "unknown command \"" + name + "\"";
  } else if (it->second(*this, words, error)) {
    return true;
  }
  Print({{"error", error}, {"line", lineNumber}});
  return false;
}

bool ReadScriptLine(std::istream& in, std::string& line, bool& tooLong) {
  line.clear();
  tooLong = false;
  // Reads the buffer directly, so a huge line never takes more than kMaxScriptLine characters of
  // memory. The end-of-file flag must then be set by hand.
  std::streambuf* buf = in.rdbuf();
  if (!buf) return false;
  bool any = false;
  for (;;) {
    const int c = buf->sbumpc();
    if (c == std::char_traits<char>::eof()) {
      in.setstate(std::ios::eofbit);
      // A last line without a newline still counts: "a\nb" gives two lines and then false. A
      // carriage return stays in the line, and Split drops it as white space.
      return any;
    }
    any = true;
    if (c == '\n') return true;
    if (line.size() < kMaxScriptLine)
      line.push_back(static_cast<char>(c));
    else
      tooLong = true;  // the rest of the line is read and dropped
  }
}

int Runner::Run(std::istream& in, bool strict, const std::string& scriptName) {
  std::string line;
  int number = 0;
  bool tooLong = false;
  while (!quit_ && ReadScriptLine(in, line, tooLong)) {
    // Counts refused lines too, so the numbers in errors match the script.
    ++number;
    // The line is refused whole, since its cut-off start might run as a different command.
    if (tooLong) {
      Print({{"error", eng::Str("line ", number, " of ", scriptName.empty() ? "the script" : scriptName,
                                " is longer than ", kMaxScriptLine, " characters and is skipped")},
             {"line", number}});
      if (strict) return 2;
      continue;
    }
    if (!ExecuteLine(line, number) && strict) return 2;
  }
  return 0;
}

}  // namespace app
