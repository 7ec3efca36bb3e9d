#pragma once
// CCfgDoc: the document of a settings file and the base of every scan document. It owns one
// inspection context, which reads and writes the settings file itself, and a print header; it
// counts as changed when its modified flag is set or the context's CRC differs from the CRC
// remembered at the last load, save or new document; it lists the settings on paper and on the
// clipboard and sends them to the hardware.
#include "CCfgDocPrint.h"

#include "outside/corvat/CUTContext.h"
#include "outside/docuvo/CPrintHeader.h"
#include "platform/Document.h"

#include <functional>

class CCfgPropertyPage;
class CQuibo;
class QPainter;
class QWidget;

// Strings of the settings document.
constexpr UINT IDS_SAVE_CHANGES = 65104;
constexpr UINT IDS_NOT_IN_VIEWER = 65121;
constexpr UINT IDS_UNABLE_TO_SAVE = 65020;

class CCfgDoc : public Document {
public:
    CCfgDoc();
    // Deletes the print header and empties the document.
    ~CCfgDoc() override;

    // The report header fields (name, offset in the report record, length), ended by a null name.
    // Offset -1 marks a field that is not stored in the record; "Standoff" and "Scanner" share 92.
    static const PrintHeaderField m_HdrFields[];
    // Whether row i of m_HdrFields is offered as a field (its offset is above 0).
    static bool IsOfferedHdrField(int i);
    static int HdrFieldCount();

    CUTContext* GetUTContext() { return &m_Context; }
    const CUTContext* GetUTContext() const { return &m_Context; }
    CUTCaps* GetUTCaps() { return m_Context.GetCaps(); }
    CPrintHeader* GetPrintHeader() { return m_pPrintHeader; }
    DWORD GetCRC() const { return m_dwCRC; }
    void SetCRC(unsigned long crc) { m_dwCRC = DWORD(crc); }

    // The free-skew flag (the scan-document flag): 0 in a settings document; the pulse-echo and
    // line-scan documents set it. The channel page offers probe skews only while it is set.
    BOOL GetFreeSkew() const { return m_bFreeSkew; }
    void SetFreeSkew(BOOL on) { m_bFreeSkew = on ? TRUE : FALSE; }

    // Changed: the modified flag is set or the context's CRC is not the remembered one.
    BOOL IsChanged();

    // Reads the settings file; null on success (the CRC is then remembered), else
    // "Error loading setup file".
    const char* LoadFile(const QString& path);
    // Writes the settings file; on success the CRC is remembered. Scan documents write the scan
    // file here.
    virtual BOOL SaveFile(const QString& path);

    // Makes this document the main frame's current document and sends the context to hardware
    // object 0; FALSE without hardware.
    BOOL ConfigureHw();
    // Prints page pageNumber (from 1) of "INSPECTION SETTINGS" with the listing into page (0.1 mm)
    // moved by the profile's page margins; pages receives how many pages the listing takes. 0 when
    // drawn, 1 when not one line fits or there is no such page.
    int PrintReport(QPainter& painter, const CCfgDocPrint::PageRect& page, int pageNumber = 1,
                    int* pages = nullptr);
    // Puts the listing on the clipboard as text with CR LF line ends; FALSE when there is no
    // clipboard.
    BOOL CopySettingsToClipboard(QWidget* owner);

    // Makes the extra settings page that the settings view adds for this document; none here.
    using CustomPageFactory = CCfgPropertyPage* (*)();
    virtual CustomPageFactory GetCustomPage() { return nullptr; }

    void ClearPathName() override;
    void DeleteContents() override;
    // Empties the document, fills the capabilities from hardware object 0 when there is one, takes
    // the defaults of the application's new-settings technique and sets the modified flag.
    BOOL OnNewDocument() override;
    // LoadFile; the capabilities then come from the hardware when there is one. No message here.
    BOOL OnOpenDocument(const QString& path) override;
    // SaveFile; on success the modified flag is cleared.
    BOOL OnSaveDocument(const QString& path) override;
    // Unchanged: TRUE. Changed: string 65104 with Yes/No/Cancel. Yes saves this document (asking
    // for a name when it has none) and answers TRUE only when it no longer counts as changed; No
    // answers TRUE; Cancel FALSE.
    BOOL SaveModified() override;
    // The title without any mark the document adds to it (the name the save question gives).
    virtual QString GetPlainTitle() const { return GetTitle(); }

    // Replaces how the document reaches hardware object 0 and its application (tests; an
    // application without the configuration base). Empty functions restore the defaults.
    struct Services {
        std::function<CQuibo*()> hardware;       // hardware object 0, or null
        std::function<bool()> hasHwNet;          // whether there is a hardware network
        std::function<int()> newTechnique;       // technique of a new settings document
        std::function<BOOL(CCfgDoc*)> configure; // the main frame's ConfigureHw
    };
    static void SetServices(const Services& services);

protected:
    // Hardware object 0 and the new-settings technique, through the services or the application.
    static CQuibo* Hardware0();
    static bool HasHwNet();
    static int NewTechnique();

    CUTContext m_Context;
    DWORD m_dwCRC = 0;
    CPrintHeader* m_pPrintHeader;
    BOOL m_bFreeSkew = FALSE;
};
