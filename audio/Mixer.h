#pragma once
#include "StudioRecords.h"

#include <memory>
#include <vector>

namespace Audio {

// Mixes the voices through the bus tree. It touches only its own state, so the sound thread
// can mix while a main-thread call holds the system's lock; its buffers are made before the
// first mix and by the main thread afterwards.
class Mixer {
public:
    void Initialize(int outputRate, int voiceCount, std::unique_ptr<MixGraph> firstGraph);
    int Rate() const { return rate; }
    std::vector<Voice>& Voices() { return voices; }
    Attributes3D& Listener() { return listener; }
    MixGraph& Graph() { return *graph; }
    // Takes a graph that extends the current one (the same buses first) and hands back the
    // old one, which the caller frees off the sound thread.
    std::unique_ptr<MixGraph> Replace(std::unique_ptr<MixGraph> next);
    void Mix(float* out, int frames);

private:
    void MixBlock(float* out, int frames);
    void MixVoice(Voice& voice, int frames);
    void AdvanceSnapshot(Voice& voice, int frames);

    int rate = defaultSampleRate;
    std::vector<Voice> voices;
    std::unique_ptr<MixGraph> graph;
    Attributes3D listener;
    std::vector<float> scratch; // one voice's block
};

} // namespace Audio
