#pragma once
// The inventory's "Z" block, the same both ways: blank, band key (2-15), sex (16),
// electronic ring (17-26), and position 27, which modules after 3.37 use for the
// colour and older ones for the bird's type.

namespace tarvel {

constexpr int kBirdBlockLength = 27;

// Modules after 3.37 carry the colour at position 27, older ones the bird's type.
bool moduleSendsColour(double moduleVersion);

}  // namespace tarvel
