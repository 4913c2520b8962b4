/*
 * Declares a pane that keeps pointers to the controls it built, the selected game and the list of
 * documents, so that its overrides can tell which control changed and act on it.
 */
#pragma once

#include "platform/media/ui/CIconPane.h"
#include "platform/media/ui/COptionsPanel.h"
#include "platform/media/ui/CPopupButton.h"
#include "platform/media/ui/CPushButton.h"
#include "platform/media/ui/CStaticText.h"
#include "platform/media/ui/CStaticTextSequence.h"
#include "platform/media/ui/CUserPane.h"

#include <vector>

// The application's version and credits, its documents and web pages, and
// the game choice of a shell that offers several.
class CAboutPanel : public COptionsPanel {
public:
    CAboutPanel(WindowRef window, const CRect& bounds);

    void ReadSettings() override;
    bool WriteSettings() override;
    void UpdateControls() override;
    void ControlChanged(CControl* control, SInt32 value) override;

    CPopupButton* GetGamePopup() const { return fGamePopup; }
    CPopupButton* GetDocumentPopup() const { return fDocumentPopup; }
    CPushButton* GetOpenButton() const { return fOpenButton; }
    CStaticTextSequence* GetVersionSequence() const { return fVersionSequence; }
    SInt32 GetGameSelected() const { return fGameSelected; }

private:
    CIconPane* fIconPane = nullptr;
    CStaticTextSequence* fVersionSequence = nullptr;
    CStaticText* fVersionText = nullptr;
    CStaticText* fPublishedBy = nullptr;
    CStaticText* fDevelopedBy = nullptr;
    CUserPane* fButtonPane = nullptr;
    CPushButton* fProductButton = nullptr;
    CPushButton* fSecondButton = nullptr;
    // Null when the shell offers no games; the selection is still read and written then.
    CPopupButton* fGamePopup = nullptr;
    // Item number in the popup, from 1; a stored 0 is read as 1.
    SInt32 fGameSelected = 1;
    CPopupButton* fDocumentPopup = nullptr;
    CPushButton* fOpenButton = nullptr;
    // POSIX paths; item n of the document popup stands for element n - 1.
    std::vector<CString> fDocuments;
};
