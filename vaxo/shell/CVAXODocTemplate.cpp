/*
 * Stores a technique mask beside the ordinary document template and reads it back through a base
 * pointer.
 */
#include "shell/CVAXODocTemplate.h"

CVAXODocTemplate::CVAXODocTemplate(UINT resourceId, const QString& docString, DocFactory newDoc,
                                   FrameFactory newFrame, ViewFactory newView, int32_t techniqueMask)
    : DocTemplate(resourceId, docString, std::move(newDoc), std::move(newFrame), std::move(newView)),
      m_nUser(techniqueMask) {}

int32_t CVAXODocTemplate::MaskOf(const DocTemplate* tmpl) {
    // A null pointer also fails the cast and yields -1.
    const auto* own = dynamic_cast<const CVAXODocTemplate*>(tmpl);
    return own ? own->GetUser() : -1;
}
