// Page 253, the base medium page of a new user medium: the categories of the model's own
// media, the base media of the chosen one (each alias row lists a medium a second time under
// another name) and a finder that picks the base medium nearest to the operator's paper. Next
// stores the base medium with unique default names in the user medium and goes on to the
// names page.
#pragma once

#include "ui/controls/MyListEditCtrl.h"
#include "ui/controls/MyStatic.h"
#include "ui/pages/UserMediaPage.h"

#include "mediadata/MediaEntry.h"

#include <cstdint>

struct MediaInfoQuery;

// The categories the page offers, in order; code 10 gathers the media of any other category
// and code 100 stands for every medium.
struct BaseMediaCategoryRow {
    int code;
    unsigned stringId;
};
constexpr int kBaseCategoryOthers = 10;
constexpr int kBaseCategoryAll = 100;
extern const BaseMediaCategoryRow BaseMediaCategoryTable[11];

// A medium of the list shown again in a category under another name.
struct BaseMediaAliasRow {
    int category;
    unsigned stringId;
    uint32_t mediaId;
};
extern const BaseMediaAliasRow BaseMediaAliasTable[23];

struct BaseMediaColumn {
    unsigned headingId;
    int width;
};
// Name, black ink and (when the model offers calibration) calibration.
extern const BaseMediaColumn BaseMediaColumnTable[3];

// The calibration column's text of a medium: two-step, one-step or none.
unsigned GetBaseCalibrationText(int calibStepMode, int calibSupport);

class CDlgPageSelectBaseMedia : public CUserMediaPage {
public:
    explicit CDlgPageSelectBaseMedia(CWizardFrame* frame);

    BOOL OnInitDialog() override;
    void DoDataExchange(CDataExchange* dx) override;

    virtual void UpdateButtons();
    virtual void FillCategoryList();
    virtual void CommitBaseMedia();
    // The row of the base media list selected for the entry nearest to the query; -1 none.
    virtual int FindNearestBaseMedia(const MediaInfoQuery& query);
    virtual void FillBaseMediaList(int categoryCode);

    void OnBnClickedNext();
    void OnBnClickedFindByMediaInfo();
    void OnItemChangedCategory();

    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CMyListEditCtrl m_baseMediaList;
    CMyListEditCtrl m_categoryList;
    MediaList m_baseMedia; // the regular rows of the list, alias rows left out

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    bool CalibrationOffered() const;
    void AppendRow(const char* name, const MediaEntry& e);
    int SelectedRow(const CListCtrl& list) const;
};
