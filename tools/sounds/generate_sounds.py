#!/usr/bin/env python3
"""Synthesises the game's sound effects into content/sounds/ as 16-bit mono WAV files.

Deterministic: every noise source is seeded, so the same script always writes the same
bytes and the committed clips can be checked against a fresh run. Run from anywhere:

    python3 tools/sounds/generate_sounds.py

Each effect is built from a few plain ingredients: filtered noise bursts, decaying sine
partials, pitch sweeps and envelopes with a sharp attack and an exponential tail.
"""

import math
import os
import random
import struct
import wave

RATE = 44100
OUT = os.path.normpath(os.path.join(os.path.dirname(os.path.abspath(__file__)), "..", "..", "content", "sounds"))


def silence(seconds):
    return [0.0] * int(seconds * RATE)


def noise(seconds, seed):
    rng = random.Random(seed)
    return [rng.uniform(-1.0, 1.0) for _ in range(int(seconds * RATE))]


def lowpass(samples, cutoff):
    """One-pole low-pass; cutoff in Hz (may be a function of time in seconds)."""
    out, y = [], 0.0
    for i, x in enumerate(samples):
        c = cutoff(i / RATE) if callable(cutoff) else cutoff
        a = 1.0 - math.exp(-2.0 * math.pi * c / RATE)
        y += a * (x - y)
        out.append(y)
    return out


def highpass(samples, cutoff):
    low = lowpass(samples, cutoff)
    return [x - l for x, l in zip(samples, low)]


def envelope(n, attack, decay, hold=0.0):
    """Linear attack, optional hold, then an exponential decay with time constant `decay`."""
    out = []
    for i in range(n):
        t = i / RATE
        if t < attack:
            out.append(t / attack if attack > 0 else 1.0)
        elif t < attack + hold:
            out.append(1.0)
        else:
            out.append(math.exp(-(t - attack - hold) / decay))
    return out


def sine(seconds, freq, phase=0.0):
    """A sine whose frequency may be a function of time; integrates the phase."""
    out, ph = [], phase
    for i in range(int(seconds * RATE)):
        f = freq(i / RATE) if callable(freq) else freq
        ph += 2.0 * math.pi * f / RATE
        out.append(math.sin(ph))
    return out


def mul(a, b):
    return [x * y for x, y in zip(a, b)]


def mix(*tracks):
    n = max(len(t) for t, _ in tracks)
    out = [0.0] * n
    for t, gain in tracks:
        for i, x in enumerate(t):
            out[i] += x * gain
    return out


def delay(samples, seconds):
    return silence(seconds) + samples


def echo(samples, seconds, gain, count):
    out = list(samples)
    for k in range(1, count + 1):
        d = int(seconds * k * RATE)
        out.extend([0.0] * max(0, len(samples) + d - len(out)))
        g = gain ** k
        for i, x in enumerate(samples):
            out[i + d] += x * g
    return out


def fade_out(samples, seconds):
    n = int(seconds * RATE)
    out = list(samples)
    for i in range(min(n, len(out))):
        out[len(out) - 1 - i] *= i / n
    return out


def normalise(samples, peak):
    m = max(abs(x) for x in samples) or 1.0
    return [x * peak / m for x in samples]


def soft_clip(samples, drive):
    return [math.tanh(x * drive) / math.tanh(drive) for x in samples]


def write(name, samples, peak=0.89):
    samples = fade_out(normalise(samples, peak), 0.01)
    os.makedirs(OUT, exist_ok=True)
    path = os.path.join(OUT, name)
    with wave.open(path, "wb") as w:
        w.setnchannels(1)
        w.setsampwidth(2)
        w.setframerate(RATE)
        w.writeframes(b"".join(struct.pack("<h", int(round(max(-1.0, min(1.0, x)) * 32767))) for x in samples))
    print("%-22s %.2f s" % (name, len(samples) / RATE))


# --- The effects ---------------------------------------------------------------------------

def rifle_shot():
    """The player's rifle: a sharp supersonic crack, a chesty thump and a long rolling tail."""
    crack = mul(highpass(noise(0.05, 11), 2500.0), envelope(int(0.05 * RATE), 0.0003, 0.006))
    body = mul(lowpass(noise(0.5, 12), lambda t: 2400.0 * math.exp(-t * 10) + 250.0), envelope(int(0.5 * RATE), 0.001, 0.07))
    thump = mul(sine(0.3, lambda t: 40 + 90 * math.exp(-t * 28)), envelope(int(0.3 * RATE), 0.002, 0.08))
    tail = mul(lowpass(noise(1.6, 13), 700.0), envelope(int(1.6 * RATE), 0.02, 0.45))
    shot = mix((crack, 1.0), (body, 0.8), (thump, 0.9), (delay(tail, 0.03), 0.3))
    return soft_clip(echo(shot, 0.23, 0.3, 2), 1.6)


def enemy_shot():
    """An enemy's rifle at a distance: the air takes the highs, so a dull thud of a crack, a
    soft low report and a thin rolling tail."""
    crack = mul(lowpass(highpass(noise(0.06, 21), 300.0), 1400.0), envelope(int(0.06 * RATE), 0.0008, 0.012))
    body = mul(lowpass(noise(0.35, 22), lambda t: 700.0 * math.exp(-t * 12) + 150.0), envelope(int(0.35 * RATE), 0.002, 0.06))
    thump = mul(sine(0.25, lambda t: 55 + 60 * math.exp(-t * 25)), envelope(int(0.25 * RATE), 0.002, 0.06))
    tail = mul(lowpass(noise(1.0, 23), 350.0), envelope(int(1.0 * RATE), 0.03, 0.3))
    return soft_clip(echo(mix((crack, 0.7), (body, 1.0), (thump, 0.6), (delay(tail, 0.05), 0.35)), 0.3, 0.25, 1), 1.3)


def bullet_hit():
    """A bullet striking stone or earth: a short gritty smack with a bit of debris."""
    smack = mul(lowpass(noise(0.12, 31), 3500.0), envelope(int(0.12 * RATE), 0.0005, 0.02))
    knock = mul(sine(0.1, lambda t: 180 * math.exp(-t * 20) + 90), envelope(int(0.1 * RATE), 0.001, 0.025))
    debris = []
    rng = random.Random(32)
    for k in range(5):
        grain = mul(highpass(noise(0.02, 33 + k), 2000.0), envelope(int(0.02 * RATE), 0.0005, 0.004))
        debris.append((delay(grain, 0.03 + rng.uniform(0.0, 0.15)), 0.25))
    return mix((smack, 1.0), (knock, 0.7), *debris)


def hurt(seed, base):
    """A pained grunt: a voiced, falling buzz through two vowel-like resonances."""
    n = 0.42
    pitch = lambda t: base * (1.15 - 0.45 * t / n)
    buzz = [math.copysign(abs(x) ** 0.5, x) for x in sine(n, pitch)]
    breath = lowpass(noise(n, seed), 1800.0)
    voiced = mix((buzz, 1.0), (breath, 0.25))
    formant1 = lowpass(highpass(voiced, 450.0), 900.0)
    formant2 = lowpass(highpass(voiced, 1100.0), 1800.0)
    env = envelope(int(n * RATE), 0.02, 0.14, hold=0.08)
    return mul(mix((formant1, 1.0), (formant2, 0.5)), env)


def player_killed():
    """The player goes down: a heavy hit, a low groan and a dull fall."""
    hit = mul(lowpass(noise(0.25, 41), 1200.0), envelope(int(0.25 * RATE), 0.001, 0.05))
    groan = hurt(42, 95)
    fall = mul(sine(0.4, lambda t: 70 * math.exp(-t * 6) + 35), envelope(int(0.4 * RATE), 0.003, 0.09))
    dust = mul(lowpass(noise(0.6, 43), 500.0), envelope(int(0.6 * RATE), 0.01, 0.18))
    return mix((hit, 0.7), (delay(groan, 0.06), 0.9), (delay(fall, 0.5), 1.0), (delay(dust, 0.52), 0.5))


def explosion():
    """A barrel going up: a hard blast, a deep boom and a long rumble with falling debris."""
    blast = mul(lowpass(noise(0.3, 51), lambda t: 6000.0 * math.exp(-t * 14) + 300.0), envelope(int(0.3 * RATE), 0.001, 0.06))
    boom = mul(sine(1.2, lambda t: 28 + 70 * math.exp(-t * 5)), envelope(int(1.2 * RATE), 0.004, 0.35))
    rumble = mul(lowpass(noise(2.8, 52), lambda t: 420.0 * math.exp(-t * 0.8) + 60.0), envelope(int(2.8 * RATE), 0.03, 0.9))
    debris = []
    rng = random.Random(53)
    for k in range(14):
        grain = mul(lowpass(highpass(noise(0.04, 54 + k), 900.0), 4000.0), envelope(int(0.04 * RATE), 0.001, 0.008))
        debris.append((delay(grain, 0.35 + rng.uniform(0.0, 1.4)), 0.12 * rng.uniform(0.5, 1.0)))
    return soft_clip(mix((blast, 1.0), (boom, 1.1), (rumble, 0.8), *debris), 2.0)


def click(seconds, seed, freq, decay):
    tick = mul(highpass(noise(seconds, seed), 1500.0), envelope(int(seconds * RATE), 0.0002, decay))
    tone = mul(sine(seconds, freq), envelope(int(seconds * RATE), 0.0005, decay * 1.5))
    return mix((tick, 1.0), (tone, 0.6))


def reload():
    """Working the bolt: a release click, the bolt sliding back and forward, a solid lock."""
    slide = mul(lowpass(highpass(noise(0.14, 61), 1200.0), 5000.0), envelope(int(0.14 * RATE), 0.02, 0.05))
    return mix((click(0.05, 62, 2400, 0.006), 0.8), (delay(slide, 0.08), 0.5),
               (delay(click(0.06, 63, 1700, 0.008), 0.26), 1.0), (delay(slide, 0.45), 0.45),
               (delay(click(0.08, 64, 1100, 0.012), 0.66), 1.0))


def button():
    """A short, dry user-interface click."""
    return mix((click(0.06, 71, 1800, 0.006), 1.0), (delay(click(0.04, 72, 1200, 0.004), 0.012), 0.35))


def reward_count():
    """One tick of the coin counter: a bright metallic ting."""
    n = 0.18
    env = envelope(int(n * RATE), 0.001, 0.05)
    tone = mix((sine(n, 2093.0), 1.0), (sine(n, 3136.0), 0.45), (sine(n, 5274.0), 0.2))
    return mul(tone, env)


def unlock():
    """A new rifle earned: a rising three-note chime with a shimmer."""
    notes = [(523.25, 0.0), (659.25, 0.11), (783.99, 0.22), (1046.5, 0.33)]
    tracks = []
    for f, start in notes:
        n = 0.9
        env = envelope(int(n * RATE), 0.004, 0.28)
        tone = mix((sine(n, f), 1.0), (sine(n, f * 2), 0.35), (sine(n, f * 3), 0.12))
        tracks.append((delay(mul(tone, env), start), 0.6))
    shimmer = mul(highpass(noise(0.8, 81), 6000.0), envelope(int(0.8 * RATE), 0.2, 0.2))
    tracks.append((delay(shimmer, 0.33), 0.08))
    return mix(*tracks)


def zoom():
    """The scope coming up: a soft mechanical whirr."""
    n = 0.22
    whirr = mul(lowpass(highpass(noise(n, 91), 600.0), lambda t: 1500 + 3000 * t / n), envelope(int(n * RATE), 0.05, 0.08))
    return mix((whirr, 1.0), (delay(click(0.04, 92, 1400, 0.005), 0.17), 0.5))


def zoom_out():
    """The scope coming down: the whirr falling, and a softer seat click."""
    n = 0.2
    whirr = mul(lowpass(highpass(noise(n, 93), 500.0), lambda t: 3800 - 2600 * t / n), envelope(int(n * RATE), 0.03, 0.07))
    return mix((whirr, 1.0), (delay(click(0.04, 94, 1000, 0.005), 0.15), 0.4))


def bullet_hit_metal():
    """A bullet striking steel: a hard clank, a ringing ping and a whining ricochet."""
    clank = mul(highpass(noise(0.05, 111), 1800.0), envelope(int(0.05 * RATE), 0.0003, 0.008))
    n = 0.5
    ring = mul(mix((sine(n, 2650.0), 1.0), (sine(n, 4130.0), 0.5), (sine(n, 6210.0), 0.25)), envelope(int(n * RATE), 0.001, 0.09))
    whine = mul(sine(0.35, lambda t: 3400 - 2200 * t / 0.35), envelope(int(0.35 * RATE), 0.02, 0.1))
    return mix((clank, 1.0), (ring, 0.45), (delay(whine, 0.04), 0.25))


def player_hurt():
    """The player takes a bullet: a dull body hit and a short, low grunt."""
    hit = mul(lowpass(noise(0.15, 121), 900.0), envelope(int(0.15 * RATE), 0.001, 0.03))
    grunt = hurt(122, 105)[: int(0.3 * RATE)]
    return mix((hit, 0.9), (delay(grunt, 0.03), 0.8))


def main():
    write("rifle_shot.wav", rifle_shot())
    write("enemy_shot.wav", enemy_shot())
    write("bullet_hit.wav", bullet_hit())
    write("enemy_hurt_1.wav", hurt(101, 140))
    write("enemy_hurt_2.wav", hurt(102, 118))
    write("player_killed.wav", player_killed())
    write("explosion.wav", explosion())
    write("reload.wav", reload())
    write("button.wav", button(), peak=0.7)
    write("reward_count.wav", reward_count(), peak=0.6)
    write("unlock.wav", unlock(), peak=0.75)
    write("zoom.wav", zoom(), peak=0.6)
    write("zoom_out.wav", zoom_out(), peak=0.5)
    write("bullet_hit_metal.wav", bullet_hit_metal(), peak=0.8)
    write("player_hurt.wav", player_hurt())


if __name__ == "__main__":
    main()
