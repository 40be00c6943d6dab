/*
 * Returns to the hub page only after the operation has been left.
 */
#include "ui/pages/UserMediaPage.h"

#include "base/ResultCodes.h"
#include "resources/ResourceIds.h"
#include "ui/WizardFrame.h"
#include "ui/operations/WizardOperations.h"

bool CUserMediaPage::CancelToUserMediaHub() {
    if (LeaveOperation(LeaveWay::kPage) != LeaveAnswer::kLeft)
        return false;
    // Without a frame the result is still true.
    if (Frame())
        Frame()->GoBackPage(IDD_PAGE_USER_MEDIA);
    return true;
}
