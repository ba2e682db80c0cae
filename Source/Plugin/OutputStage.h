#pragma once

#include <juce_audio_basics/juce_audio_basics.h>

namespace orvella
{
/** The last steps of every block: output trim, the safety clamp and the peak meters. Audio
    thread: no locks, no allocation. */
namespace output_stage
{
inline constexpr float minimumVolumeDb = -96.0f;
inline constexpr float maximumVolumeDb = 6.0f;
inline constexpr float maximumPan = 100.0f;
inline constexpr float sampleLimit = 2.0f;
inline constexpr float meterFloorDb = -60.0f;
inline constexpr float meterFallDbPerSecond = 24.0f;

/** Left and right gain of a trim: the volume in dB (-96 is silence) and a balance pan where
    -100 leaves only the left channel and 100 only the right. Values are clamped first. */
struct TrimGains
{
    float left = 1.0f;
    float right = 1.0f;
};
TrimGains trimGains (float volumeDb, float pan) noexcept;

/** Applies the trim, ramping from the previous block's gains so that a change makes no click.
    A mono buffer takes the mean of the two gains. */
void applyTrim (juce::AudioBuffer<float>& buffer, TrimGains previous, TrimGains current) noexcept;

/** Every sample into -2..2; non-finite samples become 0. */
void clampSamples (juce::AudioBuffer<float>& buffer) noexcept;

/** A peak meter reading in dB, never below the floor: the block's peak, or the previous reading
    fallen by the block's duration, whichever is higher. */
float meterLevel (float previousDb, float blockPeak, int numSamples, double sampleRate) noexcept;
} // namespace output_stage

/** Swaps instruments without a click: fades the output out over round(sampleRate x 0.01)
    samples, lets the caller swap at silence, then fades back in. A note-on during the fade-out
    cancels it and the level returns; the switch is tried again when the keys are up.
    Audio thread; prepare from the thread that prepares audio. */
class InstrumentSwitchFade
{
public:
    void prepare (double sampleRate) noexcept;
    int getFadeLength() const noexcept { return fadeLength; }
    bool isFading() const noexcept { return phase != Phase::idle; }

    /** Runs over the rendered block. `switchWaiting`: a prepared instrument waits; `notesHeld`:
        a key or the sustain pedal holds notes; `keyPressed`: the block held a note-on. swap() is
        called once, at silence, and the rest of the block after it is silent. Returns whether
        it swapped. */
    template <typename SwapFunction>
    bool process (juce::AudioBuffer<float>& buffer, bool switchWaiting, bool notesHeld, bool keyPressed,
                  SwapFunction&& swap)
    {
        if (phase == Phase::idle && switchWaiting && !notesHeld && !keyPressed)
        {
            phase = Phase::fadingOut;
            position = 0;
        }
        else if (phase == Phase::fadingOut && keyPressed)
        {
            phase = Phase::fadingIn;
            position = fadeLength - position; // rise again from the level reached
        }

        const auto numSamples = buffer.getNumSamples();
        auto swapped = false;
        for (int i = 0; i < numSamples; ++i)
        {
            float gain = 1.0f;
            if (phase == Phase::fadingOut)
            {
                if (position >= fadeLength)
                {
                    swap();
                    swapped = true;
                    phase = Phase::silentUntilBlockEnd;
                }
                else
                {
                    gain = 1.0f - (float)position / (float)fadeLength;
                    ++position;
                }
            }

            if (phase == Phase::silentUntilBlockEnd)
                gain = 0.0f;
            else if (phase == Phase::fadingIn)
            {
                gain = (float)position / (float)fadeLength;
                if (++position >= fadeLength)
                    phase = Phase::idle;
            }

            if (gain != 1.0f)
                for (int c = 0; c < buffer.getNumChannels(); ++c)
                    buffer.getWritePointer (c)[i] *= gain;
        }

        // The new instrument sounds from the next block; it fades in from there.
        if (phase == Phase::silentUntilBlockEnd)
        {
            phase = Phase::fadingIn;
            position = 0;
        }

        return swapped;
    }

private:
    enum class Phase
    {
        idle,
        fadingOut,
        silentUntilBlockEnd,
        fadingIn
    };

    Phase phase = Phase::idle;
    int position = 0;
    int fadeLength = 441;
};
} // namespace orvella
