// Page 150, the media list page of the media-list operation: the model's media as the
// printer will list them, filtered by category, reordered, renamed, deleted and shown or
// hidden, every edit made at once on the application's current media list (and, for a
// deletion, recorded in the added-media list). Next leads to the update confirmation page,
// Cancel throws the edits away after asking.
#pragma once

#include "ui/controls/MyBmpButton.h"
#include "ui/controls/MyListEditCtrl.h"
#include "ui/controls/MyStatic.h"
#include "ui/WizardPage.h"

#include "classlib/Gdi.h"
#include "mediadata/MediaEntry.h"

#include <cstdint>
#include <vector>

class CVelloraApp;

// One row of the categories: a category is a string id and covers the media kinds of all
// rows with that id; kind 0 covers every medium.
struct MediaCategoryRow {
    uint32_t stringId;
    uint16_t mediaKind;
};
constexpr size_t kMediaCategoryRows = 17;
extern const MediaCategoryRow MediaListCategoryTable[kMediaCategoryRows];

// Bits of a row's display flags (MediaEntry::flags): shown on the printer's panel, shown in
// the CLIP data.
constexpr DWORD kDisplayPanel = 1;
constexpr DWORD kDisplayClip = 2;

// Whether the medium e (of list), whose row shows the display flags, may be deleted: never
// one of another MIT class, nor the last medium shown on the panel or in the CLIP data.
bool MayDeleteMedium(const MediaList& list, const MediaEntry& e, DWORD flags);
// The display flags a click on Display gives the rows whose flags were collected: a common
// value cycles 0 -> 1 -> 3 -> 0 (any other value goes to 3); values that differ give 3.
DWORD NextDisplayFlags(const std::vector<DWORD>& collected);

class CDlgPageEditMediaList : public CWizardPage {
public:
    explicit CDlgPageEditMediaList(CWizardFrame* frame);
    ~CDlgPageEditMediaList() override;

    BOOL OnInitDialog() override;
    void OnCancel() override;
    BOOL PreTranslateMessage(MSG* msg) override;
    void DoDataExchange(CDataExchange* dx) override;

    void OnBnClickedUp();
    void OnBnClickedDown();
    void OnBnClickedAdd();
    void OnBnClickedRename();
    void OnBnClickedDelete();
    void OnBnClickedDisplay();
    void OnBnClickedNext();
    void OnSelectAll();
    void OnItemChangedMediaList();
    void OnItemChangedCategory(const NMLISTVIEW& change);

    void FillCategoryList();
    void FillMediaList(const std::vector<uint16_t>& kinds);
    void UpdateMoveButtons();

    CMyListEditCtrl m_mediaList;
    CListCtrl m_categoryList;
    CMyStaticWizard m_title;
    CMyStaticBmp m_banner;
    CMyBmpButton m_up;
    CMyBmpButton m_down;

protected:
    BOOL OnCommand(WPARAM wParam, LPARAM lParam) override;
    BOOL OnNotify(WPARAM wParam, LPARAM lParam, LRESULT* result) override;

private:
    // The first selected row, else the focused one; -1 for none.
    int SelectedOrFocusedRow() const;
    void Move(int delta);
    void SelectOnly(int row);
    void CreateMoveButton(CMyBmpButton& button, int id, int firstImageId, DWORD style);
    // The first entry of the current list with that identifier; null for none.
    MediaEntry* FindEntry(uint32_t mediaId) const;
    void ShowText(UINT id);
    // The rename dialog on the entry at position of list; true when the operator chose OK.
    bool RunRenameDialog(MediaList& list, int position);

    HACCEL m_accelerators = nullptr;
};
