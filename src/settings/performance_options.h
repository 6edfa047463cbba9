// Octave position, key transposition, transposition, playback speed and
// master volume.
#pragma once

void showOctavePosition(int p);
void showKeyTransposition(int v);
void showTransposition(int v);
void showPlaybackSpeed(int v);
// Also sends the sixteen scaled channel volumes.
void showMasterVolume(int v);

void octaveDown();
void octaveMiddle();
void octaveUp();
void octaveSetFromStrip(int x);
void keyTranspositionDown();
void keyTranspositionUp();
void keyTranspositionSetFromSlider(int x);
void transpositionUp();
void transpositionDown();
void playbackSpeedUp();
void playbackSpeedDown();
void masterVolumeUp();
void masterVolumeDown();
