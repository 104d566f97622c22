/*
 * Simulates a burst of particles on the CPU, with an optional steady stream after it. Enabling
 * joins the render scene and plays; each update then moves the particles, drops the dead and emits
 * what the stream owes. The particle vector's capacity doubles as the limit on live particles, so
 * Reserve must run before anything is added. Disabling leaves the scene and discards the
 * particles.
 */
#include "engine/render/ParticleBurst.h"

#include <algorithm>
#include <cmath>

#include <glm/gtc/constants.hpp>

#include "engine/core/Transform.h"
#include "engine/core/World.h"

namespace engine {

namespace {
// Bursts made without a seed get distinct sequences that still repeat run after run.
std::uint64_t NextDerivedSeed() {
    // One counter serves the whole process, so a burst's derived seed depends on how many unseeded
    // bursts reserved before it.
    static std::uint64_t counter = 0x5eed;
    return ++counter;
}
}  // namespace

void ParticleBurst::Reserve() {
    // Seeding happens once: playing again continues the random sequence, and a later change to
    // `seed` has no effect.
    if (!_seeded) {
        _random.Seed(seed != 0 ? static_cast<std::uint64_t>(seed) : NextDerivedSeed());
        _seeded = true;
    }
    int capacity = maxParticles;
    if (capacity <= 0) {
        const float longest = std::max(minLifetime, maxLifetime);
        // Room for the burst plus all the stream can have alive at once: count 20, rate 50 and
        // longest lifetime 0.5 give 20 + 25 = 45.
        capacity = std::max(count, 0) + static_cast<int>(std::ceil(std::max(emissionRate, 0.0f) * std::max(longest, 0.0f)));
    }
    capacity = std::clamp(capacity, 1, 100000);
    // Capacity only grows, so the limit does not fall when the fields are lowered later.
    if (_particles.capacity() < static_cast<std::size_t>(capacity)) _particles.reserve(static_cast<std::size_t>(capacity));
}

// Particles still alive from an earlier play stay and take up room.
void ParticleBurst::Play() {
    Reserve();
    _emitting = true;
    _emissionCarry = 0.0f;
    Emit(count);
}

void ParticleBurst::Stop() { _emitting = false; }

// Particles beyond the capacity are dropped rather than reallocating. Position and rotation are
// read once, so those already emitted do not follow the object.
void ParticleBurst::Emit(int n) {
    if (n <= 0) return;
    Reserve();
    const Transform& transform = GetTransform();
    const Vector3 origin = transform.Position();
    const Quaternion rotation = transform.Rotation();
    const float cosSpread = std::cos(glm::radians(std::clamp(spreadAngle, 0.0f, 180.0f)));
    for (int i = 0; i < n && _particles.size() < _particles.capacity(); ++i) {
        // A direction uniform over the spherical cap around +z down to the spread angle.
        const float z = 1.0f - _random.Value() * (1.0f - cosSpread);
        // Rounding can take z * z just above 1, and the square root would then be NaN.
        const float ring = std::sqrt(std::max(0.0f, 1.0f - z * z));
        const float turn = _random.Value() * glm::two_pi<float>();
        const Vector3 direction = rotation * Vector3(ring * std::cos(turn), ring * std::sin(turn), z);
        Particle p;
        p.position = origin;
        if (emitRadius > 0.0f) {
            // The cube root spreads points evenly through the ball's volume: a draw of 0.125 lands
            // at half the radius, which encloses an eighth of the volume.
            const Vector3 offset = _random.Rotation() * Vector3(0.0f, 0.0f, emitRadius * std::cbrt(_random.Value()));
            p.position += offset;
        }
        p.velocity = direction * _random.Range(minSpeed, maxSpeed);
        // The floor keeps a lifetime above zero, so a particle of age 0 is never already expired.
        p.lifetime = std::max(_random.Range(minLifetime, maxLifetime), 1e-3f);
        _particles.push_back(p);
    }
}

void ParticleBurst::Advance(float dt) {
    if (dt <= 0.0f) return;
    // Drag 2 over a 0.1 s step keeps 0.8 of the velocity; the floor at 0 stops a long step from
    // reversing it.
    const float keep = std::max(0.0f, 1.0f - drag * dt);
    for (Particle& p : _particles) {
        p.age += dt;
        p.velocity.y -= gravity * dt;
        p.velocity *= keep;
        p.position += p.velocity * dt;
    }
    // Drop the dead without keeping order: nothing depends on it, and it moves nothing else.
    for (std::size_t i = 0; i < _particles.size();) {
        if (_particles[i].age >= _particles[i].lifetime) {
            // The particle moved in from the back has not been checked yet, so `i` stays put.
            _particles[i] = _particles.back();
            _particles.pop_back();
        } else {
            ++i;
        }
    }
    if (_emitting && emissionRate > 0.0f) {
        // The carry holds fractions of a particle between steps: at 0.8 per step the first emits
        // none, the second reaches 1.6, emits one and keeps 0.6. Running after the removal lets
        // new particles use the freed room.
        _emissionCarry += emissionRate * dt;
        const int whole = static_cast<int>(_emissionCarry);
        _emissionCarry -= static_cast<float>(whole);
        Emit(whole);
    }
}

void ParticleBurst::OnUpdate() { Advance(GetWorld().GetClock().DeltaTime()); }

void ParticleBurst::OnEnable() {
    _membership.Join(GetWorld().GetModule<RenderScene>(), *this);
    Play();
}

void ParticleBurst::OnDisable() {
    _membership.Leave();
    _emitting = false;
    // Clearing keeps the capacity, so enabling again can reuse the memory.
    _particles.clear();
}

void ParticleBurst::DescribeFields(FieldSet<ParticleBurst>& f) {
    f.Optional("count", &ParticleBurst::count, 0, MaxCount)
        .Optional("emissionRate", &ParticleBurst::emissionRate, 0.0f, MaxEmissionRate)
        .Optional("maxParticles", &ParticleBurst::maxParticles, 0, MaxCount)
        .Optional("minLifetime", &ParticleBurst::minLifetime, 0.0f, MaxLifetime)
        .Optional("maxLifetime", &ParticleBurst::maxLifetime, 0.0f, MaxLifetime)
        .Optional("minSpeed", &ParticleBurst::minSpeed)
        .Optional("maxSpeed", &ParticleBurst::maxSpeed)
        .Optional("spreadAngle", &ParticleBurst::spreadAngle)
        .Optional("emitRadius", &ParticleBurst::emitRadius)
        .Optional("gravity", &ParticleBurst::gravity)
        .Optional("drag", &ParticleBurst::drag)
        .Optional("startSize", &ParticleBurst::startSize)
        .Optional("endSize", &ParticleBurst::endSize)
        .Optional("startColor", &ParticleBurst::startColor)
        .Optional("endColor", &ParticleBurst::endColor)
        .Optional("additive", &ParticleBurst::additive)
        .Optional("sprite", &ParticleBurst::sprite)
        .Optional("seed", &ParticleBurst::seed);
}

}  // namespace engine
