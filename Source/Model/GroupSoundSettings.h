#pragma once

#include <array>

namespace orvella
{
/** The sound-editor values of one group or drum note, in the form the editor panel exchanges with its
    amp, filter and pitch sections, LFO pages, key tracking and modulation matrices. A plain value owned
    by the message thread. */
struct GroupSoundSettings
{
    struct EditorEnvelope
    {
        float attack = 0.0f, attackShape = 0.0f, hold = 0.0f;
        float decay1 = 0.0f, decay1Shape = -5.0f, sustain1 = 1.0f;
        float decay2 = 0.0f, decay2Shape = -5.0f, sustain2 = 1.0f;
        float release = 0.0f, releaseShape = -5.0f;
    };

    /** Six routes column-wise; the empty route is source 1, destination 1000, depth 0.5. */
    struct EditorMatrix
    {
        std::array<int, 6> source{ 1, 1, 1, 1, 1, 1 };
        std::array<int, 6> destination{ 1000, 1000, 1000, 1000, 1000, 1000 };
        std::array<float, 6> depth{ 0.5f, 0.5f, 0.5f, 0.5f, 0.5f, 0.5f };
    };

    struct EditorFilter
    {
        double cutoff = 20000.0;
        double resonance = 0.0;
        double depth = 0.0; // -100..100
        double slope = 12.0;
        double mode = 0.0; // 0 low-pass, 1 high-pass, 2 band-pass
    };

    struct EditorLfo
    {
        int waveformChoice = 1;
        bool bipolar = true;
        bool freeRunning = false;
        float rate = 5.0f;
        float delay = 0.0f;
        float attack = 0.0f; // fade-in time
    };

    /** The filter section's displayed values: the selected filter's first four. */
    struct ShownFilter
    {
        double cutoff = 20000.0;
        double resonance = 0.0;
        double depth = 0.0;
        double slope = 12.0;
    };

    GroupSoundSettings()
    {
        ampMatrix.source[0] = 5;      // velocity
        ampMatrix.destination[0] = 1; // volume
        ampMatrix.depth[0] = 1.0f;
    }

    double volumeDb = 0.0;
    double pan = 0.0;
    ShownFilter shownFilter;
    double coarseTune = 0.0;         // semitones
    double fineTune = 0.0;           // cents
    double pitchEnvelopeDepth = 0.0; // semitones
    double ampEnvelopeDelay = 0.0;   // seconds
    std::array<EditorFilter, 2> filters;
    EditorEnvelope ampEnvelope;
    std::array<EditorEnvelope, 2> filterEnvelopes;
    EditorEnvelope pitchEnvelope;
    EditorMatrix ampMatrix;
    EditorMatrix filter1Matrix;
    EditorMatrix filter2Matrix;
    EditorMatrix pitchMatrix;
    int pitchKeytrack = 100;
    bool sustainPedalEnabled = true;
    std::array<EditorLfo, 5> lfos;
    std::array<float, 3> keytrackCentres{ 64.0f / 127.0f, 64.0f / 127.0f, 64.0f / 127.0f };
    int shownKeytrack = 0;
    bool ampEnvelopeMixed = false;    // the regions carry differing amp envelopes
    bool filterEnvelopeMixed = false; // the same for the filter envelopes
    int selectedFilter = 0;
    int lfoToggle = 0;
    int keytrackToggle = 0;
};
} // namespace orvella
