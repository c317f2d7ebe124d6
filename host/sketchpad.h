// The drawing surface the host hands to a vessel's HUD callback.
#pragma once

#include "orbiter_types.h"

namespace oapi {

/// A 2D drawing surface. The host supplies the implementation; every operation
/// draws with the pen, brush, font and colours currently selected.
class OAPIFUNC Sketchpad {
public:
    enum TAlign_horizontal { LEFT, CENTER, RIGHT };
    enum TAlign_vertical { TOP, BASELINE, BOTTOM };

    explicit Sketchpad(SURFHANDLE surface);
    virtual ~Sketchpad();

    SURFHANDLE GetSurface() const { return surf; }

    /// Draws len characters of str with its reference point at (x, y).
    virtual bool Text(int x, int y, const char* str, int len);
    /// Draws the ellipse that fills the box from (x0, y0) to (x1, y1).
    virtual void Ellipse(int x0, int y0, int x1, int y1);
    virtual void Line(int x0, int y0, int x1, int y1);
    virtual void Rectangle(int x0, int y0, int x1, int y1);
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual DWORD SetTextColor(DWORD col);
    virtual void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP);

protected:
    SURFHANDLE surf;
};

}  // namespace oapi
