#pragma once
// What the listener draws while a script loads. The display side supplies it; without one
// a script loads without a picture.
class ITQLoadingScreen {
public:
    virtual ~ITQLoadingScreen() = default;
    // Called when loading starts, with the number of tokens the script holds.
    virtual void Begin(int expectedTokens) = 0;
    // Draws the bar filled to ratio (0 to 1).
    virtual void Draw(float ratio) = 0;
    // Loading ended; releases what Begin made.
    virtual void End() = 0;
};
