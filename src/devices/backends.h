#pragma once
#include "devices/camera.h"
#include "devices/fingerreader.h"

// The device backends the program can be built with. Only the program's
// composition root (and tests) choose among them; windows get a reader or a
// camera handed to them.

// "simulated"; "libfprint" (where built with it): the first reader found;
// "virtual-image": libfprint's virtual image reader on a private socket of
// this run (VirtualImage::TouchFeeder touches it). nullptr for an unknown kind.
FingerReader* createFingerReader(const QString& kind, QObject* parent = nullptr);

// Whether the machine offers a video input at all.
bool hasCameraDevice();

// "qt": the first real camera; "testpattern": a generated picture;
// "auto" (or empty): the real camera when there is one, else the test pattern.
// The caller owns the result.
Camera* createCamera(const QString& kind, QObject* parent = nullptr);
