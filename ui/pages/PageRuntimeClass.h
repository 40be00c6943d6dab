// The run-time class information the archive pages carry: a record of the class's name, its
// object size and the record of the class it derives from, so that code holding a page as a
// dialog can ask which page it is. The class library has no such records of its own; the
// dialog class's record stands in for it here.
#pragma once

#include "classlib/CDialog.h"

struct CRuntimeClass {
    const char* m_lpszClassName;
    int m_nObjectSize;
    const CRuntimeClass* m_pBaseClass;

    // This record or one of its bases is base.
    bool IsDerivedFrom(const CRuntimeClass* base) const {
        for (const CRuntimeClass* c = this; c; c = c->m_pBaseClass)
            if (c == base)
                return true;
        return false;
    }
};

// The record of the class library's dialog class, the base the pages' records name.
inline const CRuntimeClass* DialogRuntimeClass() {
    static const CRuntimeClass dialog = {"CDialog", static_cast<int>(sizeof(CDialog)), nullptr};
    return &dialog;
}
