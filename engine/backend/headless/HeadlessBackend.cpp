/*
 * Runs the host loop with no display: Open fixes the step length and hooks the stop signals, whose
 * handler only raises a flag that makes the next Pump return false.
 */
#include "engine/backend/headless/HeadlessBackend.hpp"

#include <atomic>
#include <csignal>

#include "engine/app/Application.hpp"
#include "engine/render/Screen.hpp"

namespace eng {
namespace {
std::atomic<bool> gStopRequested{false};
extern "C" void OnStopSignal(int) { gStopRequested = true; }
}  // namespace

bool HeadlessBackend::Open(const AppConfig& config) {
  step_ = config.fixedStep > 0 ? config.fixedStep : 1.f / 60;
  Screen::SetSize(config.width, config.height);
  // Cleared before the handlers go in, so a stop from an earlier run does not end this one.
  gStopRequested = false;
  std::signal(SIGTERM, OnStopSignal);
  std::signal(SIGINT, OnStopSignal);
  return true;
}

bool HeadlessBackend::Pump(World&) { return !gStopRequested; }

float HeadlessBackend::NextStep(World&) { return step_; }

void HeadlessBackend::Present(World&, const DrawList&) {}

}  // namespace eng
