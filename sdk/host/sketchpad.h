// The drawing surface the host hands to a vessel's HUD callback.
#pragma once

#include "orbiter_types.h"

namespace oapi {

#if defined(ORBHOST_MSVC_LAYOUT)

// Declaring these names without their bodies is enough for the pointers, references and by-value
// returns in the declarations below. Code that calls a function returning one by value, such as
// GetRenderParam or GetWorldTransform, needs the complete type first.
class Font;
class Pen;
class Brush;
struct IVECTOR2;
struct FVECTOR2;
struct FVECTOR3;
struct FVECTOR4;
struct FMATRIX4;

/// The simulator's drawing surface, as its MSVC build lays it out: every
/// virtual function in its slot. The simulator supplies the implementation;
/// a module calls it and never deletes one, so where MSVC gives the virtual
/// destructor its one slot, this declares an ordinary function in its place.
class OAPIFUNC Sketchpad {
public:
    enum TAlign_horizontal { LEFT, CENTER, RIGHT };
    enum TAlign_vertical { TOP, BASELINE, BOTTOM };
    enum BkgMode { BK_TRANSPARENT, BK_OPAQUE };
    enum SkpView { ORTHO = 0, USER = 1 };
    // Each flag has its own bit, so they combine: SMOOTH_SHADE | CULL_NONE is 0x03. The result of
    // | is an int and needs a cast back to MeshFlags before DrawMeshGroup accepts it.
    enum MeshFlags { SMOOTH_SHADE = 0x01, CULL_NONE = 0x02, RENDER_ALL = 0x04 };
    enum RenderParam { PRM_GAMMA = 1, PRM_NOISE = 2 };
    // Two fields share one value: the low hex digit picks the blend or copy mode, the next one the
    // filter. COPY | FILTER_POINT is 0x12. The low digit is a number and not a set of bits, since
    // COPY_ALPHA (0x3) equals ALPHABLEND | COPY; compare the whole digit instead of testing single
    // bits.
    enum BlendState {
        ALPHABLEND = 0x1,
        COPY = 0x2,
        COPY_ALPHA = 0x3,
        COPY_COLOR = 0x4,
        FILTER_LINEAR = 0x00,
        FILTER_POINT = 0x10,
        FILTER_ANISOTROPIC = 0x20
    };
    struct skpRegion {
        // RECT, like HDC and LPSIZE below, comes from windows.h, and the POSIX half of platform.h
        // declares none of them, so this layout builds on Windows only.
        RECT intr;
        RECT outr;
    };

    explicit Sketchpad(SURFHANDLE surface);

    // Being the first virtual function, this takes slot 0 and puts SetFont in slot 1. A real
    // virtual destructor under the Itanium ABI, which GCC uses outside Windows, would take two
    // entries and move SetFont and its successors down by one.
    virtual void* destructorSlot(unsigned int flags);
    // From here on the declaration order is the binary contract. Inserting, removing or swapping a
    // virtual function still compiles, but calls then land in the wrong slot of the simulator's
    // table.
    virtual Font* SetFont(Font* font);
    virtual Pen* SetPen(Pen* pen);
    virtual Brush* SetBrush(Brush* brush);
    virtual void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP);
    virtual DWORD SetTextColor(DWORD col);
    virtual DWORD SetBackgroundColor(DWORD col);
    virtual void SetBackgroundMode(BkgMode mode);
    virtual DWORD GetCharSize();
    virtual DWORD GetTextWidth(const char* str, int len = 0);
    virtual void SetOrigin(int x, int y);
    virtual void GetOrigin(int* x, int* y) const;
    virtual bool Text(int x, int y, const char* str, int len);
    virtual bool TextBox(int x1, int y1, int x2, int y2, const char* str, int len);
    virtual void Pixel(int x, int y, DWORD col);
    virtual void MoveTo(int x, int y);
    virtual void LineTo(int x, int y);
    virtual void Line(int x0, int y0, int x1, int y1);
    virtual void Rectangle(int x0, int y0, int x1, int y1);
    virtual void Ellipse(int x0, int y0, int x1, int y1);
    virtual void Polygon(const IVECTOR2* pt, int npt);
    virtual void Polyline(const IVECTOR2* pt, int npt);
    virtual void PolyPolygon(const IVECTOR2* pt, const int* npt, const int nline);
    virtual void PolyPolyline(const IVECTOR2* pt, const int* npt, const int nline);
    virtual HDC GetDC();
    virtual void GetRenderSurfaceSize(LPSIZE size);
    virtual void QuickPen(DWORD color, float width = 1.0f, DWORD style = 1);
    virtual void QuickBrush(DWORD color);
    virtual void SetGlobalLineScale(float width = 1.0f, float pattern = 1.0f);
    virtual void SetWorldTransform(const FMATRIX4* pWT = nullptr);
    virtual const FMATRIX4* ViewMatrix() const;
    virtual const FMATRIX4* ProjectionMatrix() const;
    virtual const FMATRIX4* GetViewProjectionMatrix() const;
    virtual void SetViewMode(SkpView mode = ORTHO);
    virtual void SetWorldTransform2D(float scale = 1.0f, float rot = 0.0f,
                                     const IVECTOR2* ctr = nullptr, const IVECTOR2* trl = nullptr);
    // In const LPRECT the const applies to the pointer and not to the rectangle, so a caller
    // cannot pass the address of a const RECT without a cast.
    virtual void ClipRect(const LPRECT pClip = nullptr);
    virtual void Clipper(int idx, const VECTOR3* pPos = nullptr, double cos_angle = 0.0,
                         double dist = 0.0);
    virtual void DepthEnable(bool bEnable);
    virtual bool TextW(int x, int y, const LPWSTR str, int len);
    virtual int DrawMeshGroup(const MESHHANDLE hMesh, DWORD grp, MeshFlags flags = SMOOTH_SHADE,
                              const SURFHANDLE hTex = nullptr);
    virtual void CopyRect(const SURFHANDLE hSrc, const LPRECT src, int tx, int ty);
    virtual void StretchRect(const SURFHANDLE hSrc, const LPRECT src = nullptr,
                             const LPRECT tgt = nullptr);
    virtual void RotateRect(const SURFHANDLE hSrc, const LPRECT src, int cx, int cy,
                            float angle = 0.0f, float sw = 1.0f, float sh = 1.0f);
    virtual void ColorKey(const SURFHANDLE hSrc, const LPRECT src, int tx, int ty);
    virtual void TextEx(float x, float y, const char* str, float scale = 1.0f, float angle = 0.0f);
    virtual void DrawPoly(const void* hPoly, DWORD flags = 0);
    virtual void Lines(const FVECTOR2* pt1, int nlines);
    virtual void SetViewMatrix(const FMATRIX4* pV = nullptr);
    virtual void SetProjectionMatrix(const FMATRIX4* pP = nullptr);
    virtual const FMATRIX4* GetColorMatrix();
    virtual void SetColorMatrix(const FMATRIX4* pMatrix = nullptr);
    virtual void SetBrightness(const FVECTOR4* pBrightness = nullptr);
    virtual FVECTOR4 GetRenderParam(RenderParam param);
    virtual void SetRenderParam(RenderParam param, const FVECTOR4* data = nullptr);
    // The cast is needed because | on two enumerators gives an int, which does not convert back by
    // itself. The default works out as 0x1 | 0x00 = 0x1.
    virtual void SetBlendState(BlendState State = BlendState(ALPHABLEND | FILTER_LINEAR));
    virtual FMATRIX4 GetWorldTransform() const;
    virtual void PushWorldTransform();
    virtual void PopWorldTransform();
    virtual void SetWorldScaleTransform2D(const FVECTOR2* scl = nullptr,
                                          const IVECTOR2* trl = nullptr);
    virtual void GradientFillRect(const LPRECT tgt, DWORD c1, DWORD c2, bool bVertical = false);
    virtual int GetVersion();
    virtual void ColorFill(DWORD color, const LPRECT tgt);
    virtual void StretchRegion(const skpRegion* rgn, const SURFHANDLE hSrc, const LPRECT out);
    // As a parameter, pt[4] is just a pointer; the compiler does not check that the caller's array
    // holds four points.
    virtual void CopyTetragon(const SURFHANDLE hSrc, const LPRECT sr, const FVECTOR2 pt[4]);
    virtual void FillTetragon(DWORD color, const FVECTOR2 pt[4]);
    virtual void ColorCompatibility(bool bEnable);
    virtual void Clear(DWORD color = 0, bool bColor = true, bool bDepth = true);
    virtual void SetClipDistance(float nearDistance, float farDistance);
    virtual void SetWorldBillboard(const FVECTOR3& wpos, float scl = 1.0f, bool bFixed = true,
                                   const FVECTOR3* index = nullptr);

protected:
    SURFHANDLE surf;  // the simulator's data member, kept for its layout; no module reads it
};

#else

/// A 2D drawing surface. The host supplies the implementation; every operation
/// draws with the pen, brush, font and colours currently selected.
class OAPIFUNC Sketchpad {
public:
    // Both layouts list the alignment names in the same order, so LEFT and TOP are 0 in either and
    // module source using them compiles unchanged.
    enum TAlign_horizontal { LEFT, CENTER, RIGHT };
    enum TAlign_vertical { TOP, BASELINE, BOTTOM };

    Sketchpad() = default;
    // Virtual, so that an implementation can be deleted through a Sketchpad pointer. The functions
    // that follow are ordered differently from the other layout, so host and module must be built
    // with the same ORBHOST_MSVC_LAYOUT setting.
    virtual ~Sketchpad();

    /// Draws len characters of str with its reference point at (x, y).
    virtual bool Text(int x, int y, const char* str, int len);
    /// Draws the ellipse that fills the box from (x0, y0) to (x1, y1).
    virtual void Ellipse(int x0, int y0, int x1, int y1);
    virtual void Line(int x0, int y0, int x1, int y1);
    virtual void Rectangle(int x0, int y0, int x1, int y1);
    virtual void MoveTo(int x, int y);
    // Only the end point is passed; the start is the current position, which makes the order of
    // MoveTo and LineTo calls matter.
    virtual void LineTo(int x, int y);
    virtual DWORD SetTextColor(DWORD col);
    // Sets which point of the string the (x, y) of Text refers to. Like its neighbours it is not
    // pure virtual, so a derived surface that leaves it out still compiles and inherits the base
    // body.
    virtual void SetTextAlign(TAlign_horizontal tah = LEFT, TAlign_vertical tav = TOP);
};

#endif

}  // namespace oapi
