#pragma once
// The title scene: the only procedural scene. On its first frame it makes 32 band strokes (eight colour bands
// from dark red at the top to pale cream at the bottom) and a ring of 14 one-point strokes around the canvas
// centre; over the next frames each ring stroke grows into a ray through the centre. Every frame paints the
// bands in place and the rays in a slowly turning view moved to the upper left, writes "zalte" after 2 s and
// "orvanel o" after 5 s; then the finale shakes every point at random moments (with the shake sound), zooms in
// slowly and reports the scene finished 10 s into it.
//
// Every random number comes from the shared source in a fixed order; that order fixes the picture, so do not
// reorder draws. Nothing here clears the canvas: each frame paints over all earlier ones.

#include <cstdint>

#include "surfaces/Color.h"

namespace strokes {
class Stroke;
class StrokePool;
}  // namespace strokes

namespace demo {

struct DemoState;
struct DirectorValues;
class SoundCue;

// Values of the title scene that outlive it (set at program start, never reset by a scene start).
struct TitleValues {
    std::uint32_t ringStepTime = 0;  // ms; compared with the frame clock, +300 per ring step
    std::uint32_t finaleTime = 0;    // ms accumulated during the finale
    std::int32_t shakeCount = 0;
    float splineBaseAngle = 0.0f;    // radians; turns the ray view and every spline quad
    float titleZoom = 1.0f;          // scale of the ray view
};

// One frame of the title scene.
void updateTitleScene(DemoState& state, DirectorValues& values, TitleValues& title, SoundCue& sounds);

// The 32 band strokes: 8 bands x rows -1..2, 8 jittered points each; 17 random numbers per stroke.
void generateBands(strokes::StrokePool& pool, surfaces::Color a, surfaces::Color b);
// Per byte: (b * t + a * (1 - t)) truncated.
surfaces::Color lerpColor(surfaces::Color a, surfaces::Color b, float t);
// One ring step: creates the 14 ring strokes (count 0), grows them (1 to 54), or only counts (55 on).
void stepRings(strokes::StrokePool& pool, std::uint32_t& ringStepCount);
// Appends one point that moves the stroke's end towards and past the centre.
void extendStroke(strokes::Stroke& stroke);
// Moves every point of every filled stroke by up to `amount` in x and y.
void shakePoints(strokes::StrokePool& pool, float amount);

}  // namespace demo
