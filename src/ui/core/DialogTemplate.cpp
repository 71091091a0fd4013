/*
 * Describes dialogs as data: an ordered list of controls filled by the adder functions, kept by id
 * in a process-wide register and looked up there by id. The order of the controls carries meaning,
 * as radio groups are worked out from it and not stored. Registering and finding take the same
 * mutex.
 */
#include "../DialogTemplate.h"

#include <map>
#include <mutex>

DialogTemplate::DialogTemplate(int id, const QString& caption, int width, int height)
    : nID(id), strCaption(caption), nWidth(width), nHeight(height)
{
}

// The reference points into the controls vector, and the next Add may move its elements. Set
// further properties at once, as DefPushButton does, and do not keep the reference.
ControlTemplate& DialogTemplate::Add(ControlKind kind, int id, const QString& caption,
                                     int x, int y, int cx, int cy)
{
    ControlTemplate c;
    c.nID = id;
    c.kind = kind;
    c.strCaption = caption;
    c.rect = QRect(x, y, cx, cy);
    controls.push_back(c);
    return controls.back();
}

#define KESTRA_TEMPLATE_ADDER(Name, Kind)                                                  \
    ControlTemplate& DialogTemplate::Name(int id, const QString& caption, int x, int y,   \
                                          int cx, int cy)                                  \
    {                                                                                      \
        return Add(ControlKind::Kind, id, caption, x, y, cx, cy);                          \
    }
KESTRA_TEMPLATE_ADDER(PushButton, PushButton)
KESTRA_TEMPLATE_ADDER(CheckBox, CheckBox)
KESTRA_TEMPLATE_ADDER(RadioButton, RadioButton)
KESTRA_TEMPLATE_ADDER(Static, Static)
KESTRA_TEMPLATE_ADDER(ColorStatic, ColorStatic)
KESTRA_TEMPLATE_ADDER(GroupBox, GroupBox)
#undef KESTRA_TEMPLATE_ADDER

#define KESTRA_TEMPLATE_ADDER_NO_TEXT(Name, Kind)                                          \
    ControlTemplate& DialogTemplate::Name(int id, int x, int y, int cx, int cy)           \
    {                                                                                      \
        return Add(ControlKind::Kind, id, QString(), x, y, cx, cy);                        \
    }
KESTRA_TEMPLATE_ADDER_NO_TEXT(Edit, Edit)
KESTRA_TEMPLATE_ADDER_NO_TEXT(ComboList, ComboList)
KESTRA_TEMPLATE_ADDER_NO_TEXT(Spin, Spin)
KESTRA_TEMPLATE_ADDER_NO_TEXT(Image, Image)
KESTRA_TEMPLATE_ADDER_NO_TEXT(IconButton, IconButton)
KESTRA_TEMPLATE_ADDER_NO_TEXT(ChildFrame, ChildFrame)
#undef KESTRA_TEMPLATE_ADDER_NO_TEXT

ControlTemplate& DialogTemplate::DefPushButton(int id, const QString& caption, int x, int y,
                                               int cx, int cy)
{
    return PushButton(id, caption, x, y, cx, cy).DefaultButton();
}

const ControlTemplate* DialogTemplate::Find(int id) const
{
    for (const ControlTemplate& c : controls)
        if (c.nID == id)
            return &c;
    return nullptr;
}

// A group runs from the given button over the radio buttons right after it and ends before another
// kind of control or a button with bGroup. With radio buttons 10, 11, 12 and then 20 marked
// bGroup, 10 gives {10, 11, 12} and 11 gives {11, 12}.
std::vector<int> DialogTemplate::RadioGroup(int nFirstID) const
{
    std::vector<int> ids;
    size_t i = 0;
    while (i < controls.size() && controls[i].nID != nFirstID)
        ++i;
    if (i == controls.size() || controls[i].kind != ControlKind::RadioButton)
        return ids;
    ids.push_back(controls[i].nID);
    for (++i; i < controls.size(); ++i) {
        const ControlTemplate& c = controls[i];
        if (c.bGroup || c.kind != ControlKind::RadioButton)
            break;
        ids.push_back(c.nID);
    }
    return ids;
}

std::vector<int> DialogTemplate::RadioGroupOf(int id) const
{
    // Walk back to the button that starts the group.
    int leader = 0;
    bool found = false;
    // leader is the start of the run being walked, 0 between runs. For 21 in 10, 11, 20 (bGroup),
    // 21 it goes from 10 to 20, and the result is {20, 21}.
    for (const ControlTemplate& c : controls) {
        if (c.kind != ControlKind::RadioButton) {
            leader = 0;
            continue;
        }
        if (c.bGroup || leader == 0)
            leader = c.nID;
        if (c.nID == id) {
            found = true;
            break;
        }
    }
    return found ? RadioGroup(leader) : std::vector<int>();
}

namespace {
std::mutex g_registerMutex;
std::map<int, DialogTemplate>& Register()
{
    // Built on first use, so templates can be registered from static initializers in other source
    // files.
    static std::map<int, DialogTemplate> templates;
    return templates;
}
}

void RegisterDialogTemplate(const DialogTemplate& tmpl)
{
    std::lock_guard<std::mutex> lock(g_registerMutex);
    Register()[tmpl.nID] = tmpl;
}

const DialogTemplate* FindDialogTemplate(int id)
{
    std::lock_guard<std::mutex> lock(g_registerMutex);
    auto it = Register().find(id);
    // The pointer stays valid after the lock is released, since std::map does not move its nodes
    // and nothing here erases one; registering the id again changes the template behind it.
    return it == Register().end() ? nullptr : &it->second;
}

QString VisibleCaption(const QString& strRaw)
{
    QString out;
    for (int i = 0; i < strRaw.size(); ++i) {
        if (strRaw.at(i) == QLatin1Char('&')) {
            // A doubled & stands for one visible &, a single one is dropped: "&Save && Close"
            // becomes "Save & Close".
            if (i + 1 < strRaw.size() && strRaw.at(i + 1) == QLatin1Char('&'))
                out += QLatin1Char('&'), ++i;
            continue;
        }
        out += strRaw.at(i);
    }
    return out;
}
