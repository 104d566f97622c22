/*
 * Toggles authored scene objects and creates or destroys none, so repeating a call for the same
 * part changes nothing more; empty references are skipped.
 */
#include "game/agents/RigidbodyHolder.h"

#include "engine/core/SceneObject.h"

namespace game {

void RigidbodyHolder::ActivatePart(game::BodyPart bodyPart) {
    for (const BodyMincedPart& part : BodyMincedParts) {
        if (part.BodyPart != bodyPart) continue;
        for (const auto& main : part.MainObjects) {
            if (main) main->SetActive(false);
        }
        for (const auto& minced : part.MincedParents) {
            if (minced) minced->SetActive(true);
        }
    }
}

}  // namespace game
