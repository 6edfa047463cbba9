#include "ui/screen_layout.h"

#include "platform/platform.h"
#include "ui/font.h"
#include "ui/graphics.h"
#include "ui/keyboard_display.h"
#include "ui/widgets.h"

namespace {

// A text in a bright colour with its dark copy one pixel right and down.
struct TwoLayerText {
  int x, y;          // bright layer
  int colour;        // dark colour; the bright one is colour + 8
  const char* text;
};

struct PlacedText {
  int x, y, colour;
  const char* text;
};

// A button: bright layer at (x - 1, y - 1) in colour + 8, then the dark
// layer at (x,y) in colour with its frame.
struct ButtonText {
  int x, y;          // dark layer
  int colour;        // dark colour
  const char* text;
};


void drawTwoLayerButton(const ButtonText& b) {
  drawText(b.x - 1, b.y - 1, b.colour + 8, b.text);
  drawButton(b.x, b.y, b.colour, b.text);
}

// A button whose label sits off the frame's grid: the frame from eight
// blanks at (frameX, y), the label's dark layer drawn after it.
void drawOffsetButton(int frameX, int brightX, int y, int colour, const char* bright,
                      const char* dark) {
  drawText(brightX, y - 1, colour + 8, bright);
  drawButton(frameX, y, colour, "        ");
  drawText(brightX + 1, y, colour, dark);
}

void drawTexts(const PlacedText* texts, int count) {
  for (int i = 0; i < count; ++i) drawText(texts[i].x, texts[i].y, texts[i].colour, texts[i].text);
}

// Leaves a black copy of the white parts of the pointer in the pointer box,
// where parkPointer puts the pointer itself.
void drawPointerBox() {
  drawLabelFrame(620, 0, 639, 22);
  mouseService(kMouseOpMove, 600, 4);
  showPointer();
  displaySetColour(kBlack);
  for (int x = 625; x <= 636; ++x)
    for (int y = 4; y <= 18; ++y)
      if (displayGetPixel(x - 25, y) == kWhite) displaySetPixel(x, y);
  hidePointer();
}

void drawExitButton() {
  drawText(5, 5, kLightRed, "-exit-");
  drawText(6, 6, kYellow, "-exit-");
  drawButtonFrame(0, 0, 63, 18);
}

void drawMessageArea() {
  drawPanelFrame(73, 0, 610, 35);
  drawLabel(278, 8, kYellow, " message area ");
  drawTwoLayerButton({240, 8, kRed, "no"});
  drawTwoLayerButton({423, 8, kGreen, "yes"});
}

void drawStatusPanel() {
  static const TwoLayerText kWords[] = {
      {32, 314, kGreen, "ready"},         {28, 325, kRed, "record"},
      {5, 336, kMagenta, "play+record"},  {37, 347, kBlue, "play"},
      {37, 358, kCyan, "busy"},
  };
  drawPanelFrame(0, 289, 109, 394);
  drawLabel(19, 298, kYellow, " status ");
  for (const TwoLayerText& w : kWords) drawText(w.x, w.y, w.colour + 8, w.text);
  for (const TwoLayerText& w : kWords) drawText(w.x + 1, w.y + 1, w.colour, w.text);
}

void drawChannelOptionsPanel() {
  static const PlacedText kLabels[] = {
      {120, 314, kGreen, "channel:"}, {237, 314, kBlue, "patch:"}, {120, 343, kCyan, "vol"},
      {120, 358, kRed, "mod"},        {120, 373, kMagenta, "sustain"},
  };
  drawPanelFrame(111, 289, 334, 394);
  drawLabel(147, 298, kYellow, " channel options ");
  drawTexts(kLabels, 5);
}

void drawOptionsPanel() {
  static const PlacedText kLabels[] = {
      {345, 320, kGreen, "key transposi"},
      {345, 335, kBlue, "transposition"},
      {345, 350, kCyan, "playbackspeed p.c."},
      {345, 365, kMagenta, "master-volume p.c."},
  };
  drawPanelFrame(336, 289, 569, 394);
  drawLabel(377, 298, kYellow, " sontrix options ");
  drawTexts(kLabels, 4);
}

void drawFilePanel() {
  drawPanelFrame(0, 40, 420, 100);
  drawLabel(143, 48, kYellow, " file handling ");
  drawTwoLayerButton({14, 83, kRed, "-load-"});
  drawTwoLayerButton({90, 83, kRed, "-save-"});
}

void drawMetronomePanel() {
  drawPanelFrame(422, 105, 569, 284);
  drawLabel(446, 114, kYellow, " metronome ");
  drawText(431, 138, kBlue, "ticks");
  drawText(431, 153, kGreen, "bpm");
  drawTwoLayerButton({460, 259, kMagenta, " toggle "});
  drawText(482, 240, kMagenta, "off");
}

void drawMusicDataPanel() {
  static const ButtonText kLeftColumn[] = {
      {14, 138, kBlue, "  play  "}, {14, 160, kRed, " record "},
      {14, 182, kMagenta, " pl+rec "}, {14, 204, kGreen, "  stop  "},
  };
  static const PlacedText kLabels[] = {
      {112, 138, kBlue, "data-index"},
      {112, 153, kGreen, "time-index (sec)"},
      {112, 170, kMagenta, "d-area"},
      {112, 185, kCyan, "data use"},
      {112, 205, kWhite, "chan"},
      {165, 205, kWhite, "123456789D123456"},
      {112, 225, kMagenta, "shift use index"},
      {112, 245, kRed, "step record ticks"},
      {112, 260, kRed, "count"},
      {273, 260, kRed, "1:00"},
  };
  drawPanelFrame(0, 105, 420, 284);
  drawLabel(116, 114, kYellow, " music data handling ");
  for (const ButtonText& b : kLeftColumn) drawTwoLayerButton(b);
  // " pause ": the frame is drawn in green from blanks, the label in blue.
  drawText(17, 225, kLightBlue, " pause ");
  drawButton(14, 226, kGreen, "        ");
  drawText(18, 226, kBlue, " pause ");
  drawTwoLayerButton({14, 259, kRed, "step-rec"});
  drawTexts(kLabels, 10);
  drawTwoLayerButton({333, 138, kRed, " delete "});
  drawTwoLayerButton({333, 160, kBlue, "transpos"});
  drawOffsetButton(333, 336, 182, kGreen, " speed ", " speed");
  drawOffsetButton(333, 336, 204, kMagenta, " shift ", " shift");
  drawTwoLayerButton({333, 259, kCyan, "  undo  "});
}

}  // namespace

void loadFontFromSheet() {
  // The font is taken from the glyph sheet on a screen of its own, with
  // colour 15 made black so the sheet does not flash up white.
  displaySetVideoMode(kVideoModeGraphics);
  displayRemapPalette(kWhite, kPackedBlack);
  drawPicture(0, 0, "chars.pic");
  captureFont();
}

void buildMainScreen() {
  loadFontFromSheet();

  displaySetVideoMode(kVideoModeGraphics);
  displayRemapPalette(kBlack, kPackedBlack);

  mouseService(kMouseOpReset, 0, 0);
  mouseService(kMouseOpLimitY, 0, 470);
  mouseService(kMouseOpLimitX, 0, 630);
  mouseService(kMouseOpMove, 10, 10);
  showPointer();
  hidePointer();

  displaySetBackgroundColour(kPackedGrey);
  displayClearScreen();

  fillKeyPositions();
  drawKeyboardStrip();
  drawPicture(591, 431, "bwwlogoo.pic");
  drawPicture(591, 397, "sxlogo.pic");
  drawPointerBox();

  drawExitButton();
  drawMessageArea();
  showStatus(kStatusReady);
  drawStatusPanel();
  drawChannelOptionsPanel();
  drawOptionsPanel();
  drawFilePanel();
  drawMetronomePanel();
  drawMusicDataPanel();
}
