// TEMPORARY: stand-ins for routines other modules are building right now, so
// that the program links while they land. Deleted once every module stands.
#include <cstdint>
#define W __attribute__((weak))
W void showOctavePosition(int) {}
W void showChannel(int) {}
W void showPatch(int) {}
W void showVolume(int) {}
W void showModulation(int) {}
W void showSustain(int) {}
W void showKeyTransposition(int) {}
W void showTransposition(int) {}
W void showPlaybackSpeed(int) {}
W void showMasterVolume(int) {}
W void showFileName() {}
W void showDataIndex(int) {}
W void showTimeIndex(int) {}
W void showArea(int, int) {}
W void showDataUse(int) {}
W void showShiftUse(int) {}
W void showMetronomeTempo(int, int) {}
W void showStepTicks(int) {}
W void refreshPositions() {}
W int loadPatchNames() { return 0; }
W void buildMainScreen() {}
W void parkPointer() {}
W void showPointer() {}
W void hidePointer() {}
W void parkPointerIfOverKeys() {}
W void unmarkAllKeys() {}
W void showStatus(int) {}
W int pointInRect(int x, int y, int x1, int y1, int x2, int y2) { return x1 <= x && x <= x2 && y1 <= y && y <= y2; }
