#pragma once

// One block's worth of control values, filled by the processor from its parameters and
// handed to HalcyraEngine::setParams. Percentages arrive as 0..1; the defaults are those
// of the parameters, so a default-constructed record is the factory sound.
struct HalcyraParams
{
    float haze = 0.40f;
    float floatAmt = 0.62f;
    int mood = 1;
    float staticAmt = 0.0f;
    bool crt = false;
    float slow = 0.375f;
    int noise = 0;
    float chorus = 0.45f;
    float mix = 0.90f;
    float outDb = 0.0f;
    float hazeDrive = 0.50f;
    float hiCut = 0.55f;
    float smear = 0.50f;
    float size = 0.62f;
    float decay = 0.60f;
    float shimmer = 0.0f;
    float reverse = 0.0f;
    float predelayMs = 30.0f;
    float staticTone = 0.50f;
    float crtBits = 12.0f;
    float crtRate = 22050.0f;
    float squash = 0.50f;
    bool crtMono = true;

    // Not parameters: the processor always writes these constants.
    float wobble = 0.55f; // tape wow and flutter depth
    float warmth = 0.50f; // low-mid warmth amount
    float glue = 0.45f;   // glue compressor amount
};
