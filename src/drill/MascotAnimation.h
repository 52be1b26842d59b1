#pragma once
// The mascot on the drill window moves only by taking the pictures of the
// frame stores in turn; nothing is drawn per step.

namespace fuwapomu {

// Frames 2, 3, 2, 3, 2, 3, 2 at 100 ms: she talks and ends with her mouth closed.
void AnimateMascotTalk();
// Frames 0, 1, 0, 1, 0, 1, 0 at 100 ms: she points and talks, and keeps the
// pointer raised until she next talks.
void AnimateMascotHint();

} // namespace fuwapomu
