#pragma once

// Everything the engine needs for one block, filled by the processor from the
// parameters (plus the host's transport) and handed over by value.
struct BasseParams
{
    float mix = 1.0f;
    float blend = 0.5f;
    float dirt = 0.7f;
    float bassDrive = 0.75f;
    float sub = 0.6f;
    float growl = 0.3f;
    float bassComp = 0.5f;
    float gtrFuzz = 0.6f;
    float gtrOct = 0.5f;
    float bite = 0.5f;
    bool cabIr = false;
    float pump = 0.0f;
    float driveTrim = 1.0f;
    float compTrim = 1.0f;
    float crossHz = 420.0f;
    float cabTrim = 1.0f;
    float bodyDb = 0.0f;
    float presDb = 0.0f;
    float scAttackMs = 8.0f;
    float scReleaseMs = 180.0f;
    float outDb = 0.0f;
    float gritDrive = 0.0f;
    float gritChar = 0.5f;
    float gritMix = 1.0f;
    bool gritOn = false;
    float octSub = 0.0f;
    float octUp = 0.0f;
    bool octOn = false;
    float cutoffHz = 1200.0f;
    float reso = 0.2f;
    float envAmt = 0.0f;
    int filterMode = 0; // 0 low-pass, 1 band-pass, 2 high-pass
    bool filterOn = false;
    float chorusDepth = 0.5f;
    float chorusRate = 0.3f;
    float chorusMix = 0.0f;
    bool chorusOn = false;
    float phaserRate = 0.3f;
    float phaserDepth = 0.5f;
    float phaserMix = 0.0f;
    bool phaserOn = false;
    bool scExternal = false;
    int pumpDiv = 4; // pump cycles per beat
    bool monoLow = true;
    double bpm = 120.0;
    double ppq = -1.0; // negative: the host gives no position
    bool playing = false;
};
