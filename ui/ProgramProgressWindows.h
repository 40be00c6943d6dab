// The progress windows as the program shows them, handed to the application object: the
// modeless connection progress window and the modal progress dialog.
#pragma once

#include "app/ProgressWindows.h"

class CProgramProgressWindows : public CProgressWindowFactory {
public:
    std::unique_ptr<CConnectionProgressHost> MakeConnectionProgress() override;
    INT_PTR RunModalProgress(CWnd* parent, unsigned(__stdcall* worker)(void*), void* param,
                             const ModalProgressLook& look) override;
};
