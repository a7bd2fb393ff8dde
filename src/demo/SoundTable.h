#pragma once
// The production's eight sounds: the sound table. Each name is an index into DemoState::sounds and
// DemoState::channels (entry i of channels is the latest play of sound i); createDemo loads them in this order.

namespace demo {

inline constexpr int kSoundCount = 8;

inline constexpr int kTitleLoopSound = 0;    // loops; starts with the title scene, faded out at the close
inline constexpr int kShakeSound = 1;        // the title scene's finale, at every shake
inline constexpr int kBackgroundSound = 2;   // loops; starts before the first scene, at half volume from the
                                             // title scene on, faded out at the close
inline constexpr int kOpeningSound = 3;      // the opening sequence's start
inline constexpr int kOpeningCueSound = 4;   // the opening sequence, when it reaches its cue picture
inline constexpr int kClosingSound = 5;      // the closing sequence's start
inline constexpr int kSecondSound = 6;       // the second sequence's first frame
inline constexpr int kFarewellSound = 7;     // the closing fade, 7 s after the last picture

struct SoundFile {
    const char* path;  // relative to the working directory
    bool loops;        // plays without end (loop count -1); the others play once
};

// Plays a sound of the table by index (the director; a recording in tests).
class SoundCue {
public:
    virtual void playSound(int index) = 0;

protected:
    ~SoundCue() = default;
};

// The opening sequence plays kOpeningCueSound when it reaches this picture.
inline constexpr int kOpeningCueFrame = 49;

inline constexpr SoundFile kSoundFiles[kSoundCount] = {
    {"Data//suhina.mp3", true},     // kTitleLoopSound
    {"Data//exp.mp3", false},       // kShakeSound
    {"Data//henki.mp3", true},      // kBackgroundSound
    {"Data//naputus1a.mp3", false}, // kOpeningSound
    {"Data//naputus2.mp3", false},  // kOpeningCueSound
    {"Data//nature_1.mp3", false},  // kClosingSound
    {"Data//loveyou.mp3", false},   // kSecondSound
    {"Data//welove.mp3", false},    // kFarewellSound
};

}  // namespace demo
