// The wizard's statics: CMyStatic, transparent on request so that the page's background shows
// through its text; CMyStaticWizard, the transparent page title; CMyStaticBmp, a picture of
// the language library stretched over the whole control.
#pragma once

#include "classlib/Controls.h"

class CMyStatic : public CStatic {
public:
    BYTE m_transparent = 0;

protected:
    BOOL OnWndMsg(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
};

class CMyStaticWizard : public CMyStatic {
public:
    CMyStaticWizard() { m_transparent = 1; }
};

class CMyStaticBmp : public CStatic {
public:
    int m_bitmapId = -1; // -1: the control is filled with the button-shadow colour
    int m_stretchMode = COLORONCOLOR;

protected:
    // Drops the picture the template gave the static and draws it itself from then on.
    void PreSubclassWindow() override;
    BOOL OnChildNotify(UINT message, WPARAM wParam, LPARAM lParam, LRESULT* result) override;
    virtual void DrawItem(DRAWITEMSTRUCT* item);
};
