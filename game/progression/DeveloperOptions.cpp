/*
 * Holds one process-wide flag, false until set, which changes nothing by itself when switched.
 */
#include "game/progression/DeveloperOptions.h"

namespace game {

namespace {
bool developerOptionsEnabled = false;
}  // namespace

bool DeveloperOptions::Enabled() { return developerOptionsEnabled; }

void DeveloperOptions::SetEnabled(bool enabled) { developerOptionsEnabled = enabled; }

}  // namespace game
