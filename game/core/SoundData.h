#pragma once

#include <memory>

#include "engine/audio/AudioClip.h"
#include "engine/core/Fields.h"

namespace game {

/// One entry of the sound table.
struct SoundData {
    /// The clip to play.
    std::shared_ptr<const engine::AudioClip> Clip;
    /// Multiplies the volume the caller passes; 1 unless authored otherwise.
    float VolumeScale = 1.0f;

    static void DescribeFields(engine::FieldSet<SoundData>& f) {
        f.Field("Clip", &SoundData::Clip).Optional("VolumeScale", &SoundData::VolumeScale);
    }
};

}  // namespace game
