#pragma once
// CVAXODocTemplate: a document template of the main program that also carries the inspection techniques
// it shows, as a mask (bit n = technique n modulo 32; -1 = any). The document manager picks a scan
// file's template by that mask.
#include "platform/DocTemplate.h"

#include <cstdint>

class CVAXODocTemplate : public DocTemplate {
public:
    CVAXODocTemplate(UINT resourceId, const QString& docString, DocFactory newDoc, FrameFactory newFrame,
                     ViewFactory newView, int32_t techniqueMask);

    template <class D, class F, class V>
    static CVAXODocTemplate* create(UINT resourceId, const QString& docString, int32_t techniqueMask) {
        return new CVAXODocTemplate(
            resourceId, docString, [] { return new D; }, [] { return new F; }, [] { return new V; },
            techniqueMask);
    }

    // The technique mask.
    int32_t GetUser() const { return m_nUser; }
    void SetUser(int32_t mask) { m_nUser = mask; }

    // The technique mask of any template: a CVAXODocTemplate's own, -1 for any other template.
    static int32_t MaskOf(const DocTemplate* tmpl);

private:
    int32_t m_nUser;
};
