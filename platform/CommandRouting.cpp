/*
 * Matches numeric command ids to registered handlers and lets update handlers write enabled,
 * checked and text state into a CmdUI. Registration appends entries, each with an id range and one
 * kind of callback; OnCmdMsg searches them through dispatchOwnCmdMsg, and an override can pass an
 * unhandled id further along. DoUpdate starts an update query and may fall back on a probe for a
 * command handler.
 */
#include "platform/CommandRouting.h"

void CmdUI::Enable(BOOL on) {
    m_bEnabled = on ? TRUE : FALSE;
    m_bEnableChanged = TRUE;
}

void CmdUI::SetCheck(int check) {
    m_nCheck = check;
    m_bCheckChanged = TRUE;
}

void CmdUI::SetRadio(BOOL on) {
    SetCheck(on ? 1 : 0);
}

void CmdUI::SetText(const QString& text) {
    m_strText = text;
    m_bTextChanged = TRUE;
}

BOOL CmdUI::DoUpdate(CmdTarget* target, BOOL disableIfNoHandler) {
    if (!target)
        return FALSE;
    m_bEnableChanged = FALSE;
    const BOOL handled = target->OnCmdMsg(m_nID, CN_UPDATE_COMMAND_UI, this);
    // A handler may call Enable and still let routing continue; the flag then keeps this fallback
    // from overwriting its decision. The probe runs nothing, so an id with only a command handler
    // ends up enabled and one with neither handler disabled.
    if (!handled && disableIfNoHandler && !m_bEnableChanged)
        Enable(target->OnCmdMsg(m_nID, CN_COMMAND, nullptr, true));
    return handled;
}

void CmdTarget::onCommand(UINT id, std::function<void()> handler) {
    m_entries.push_back({id, id, [h = std::move(handler)](UINT) { h(); }, {}});
}

void CmdTarget::onCommandRange(UINT first, UINT last, Handler handler) {
    m_entries.push_back({first, last, std::move(handler), {}});
}

void CmdTarget::onUpdateCommandUI(UINT id, UpdateHandler handler) {
    m_entries.push_back({id, id, {}, std::move(handler)});
}

void CmdTarget::onUpdateCommandUIRange(UINT first, UINT last, UpdateHandler handler) {
    m_entries.push_back({first, last, {}, std::move(handler)});
}

BOOL CmdTarget::dispatchOwnCmdMsg(UINT id, int code, CmdUI* ui, bool probe) {
    // With 10..20 registered first and 15 later, id 15 meets the later entry first; if that holds
    // the other kind of callback, the search goes on to the range.
    for (auto it = m_entries.rbegin(); it != m_entries.rend(); ++it) {
        if (id < it->first || id > it->last)
            continue;
        if (code == CN_COMMAND && it->command) {
            if (!probe)
                it->command(id);
            return TRUE;
        }
        if (code == CN_UPDATE_COMMAND_UI && it->update) {
            if (probe)
                return TRUE;
            if (!ui)
                return FALSE;
            // Cleared before each handler because ContinueRouting only ever sets it. A handler
            // that sets it also ends the search here, so older entries of this target are not
            // tried.
            ui->m_bContinueRouting = FALSE;
            it->update(ui);
            // A handler that asks to continue routing leaves the command to the next target.
            return ui->m_bContinueRouting ? FALSE : TRUE;
        }
    }
    return FALSE;
}

BOOL CmdTarget::OnCmdMsg(UINT id, int code, CmdUI* ui, bool probe) {
    return dispatchOwnCmdMsg(id, code, ui, probe);
}
