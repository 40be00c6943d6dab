#include "ui/pages/UserMediaPage.h"

#include "app/ResultCodes.h"
#include "resources/ResourceIds.h"
#include "ui/WizardFrame.h"
#include "ui/operations/WizardOperations.h"

int CUserMediaPage::CancelToUserMediaHub() {
    const int result = AbandonOperation();
    if (result != kResultCancelled && Frame())
        Frame()->GoBackPage(IDD_PAGE_USER_MEDIA);
    return result;
}
