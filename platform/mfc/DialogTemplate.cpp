#include "DialogTemplate.h"

#include <map>

namespace {

std::map<UINT, DialogTemplate>& Table() {
    static std::map<UINT, DialogTemplate> table = [] {
        std::map<UINT, DialogTemplate> t;
        DialogTemplate main;
        main.id = IDD_ORVALO_DIALOG;
        main.style = WS_POPUP | WS_VISIBLE | WS_MINIMIZEBOX | DS_SETFONT;
        main.exStyle = WS_EX_APPWINDOW;
        main.cx = 303;  // 606 x 500 px
        main.cy = 250;
        t[main.id] = main;
        DialogTemplate skinned;
        skinned.id = IDD_KTDIALOG;
        skinned.style = WS_POPUP | DS_SETFONT;
        skinned.cx = 187;  // 374 x 188 px
        skinned.cy = 94;
        t[skinned.id] = skinned;
        return t;
    }();
    return table;
}

}  // namespace

const DialogTemplate* FindDialogTemplate(UINT id) {
    auto& t = Table();
    auto it = t.find(id);
    return it == t.end() ? nullptr : &it->second;
}

void RegisterDialogTemplate(const DialogTemplate& tpl) { Table()[tpl.id] = tpl; }
