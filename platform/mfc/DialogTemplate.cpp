/*
 * Keeps one process-wide, mutex-guarded map from id to template, filled by registration and read
 * by copy.
 */
#include "DialogTemplate.h"

#include <map>
#include <mutex>

namespace {

struct TemplateTable {
    std::mutex mutex;
    std::map<UINT, DialogTemplate> byId;
};

// Built on the first call, so registering from another file's static initialiser also works.
TemplateTable& Table() {
    static TemplateTable table;
    return table;
}

}  // namespace

std::optional<DialogTemplate> FindDialogTemplate(UINT id) {
    TemplateTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    auto it = t.byId.find(id);
    if (it == t.byId.end()) return std::nullopt;
    return it->second;
}

void RegisterDialogTemplate(const DialogTemplate& tpl) {
    TemplateTable& t = Table();
    std::lock_guard<std::mutex> lock(t.mutex);
    t.byId[tpl.id] = tpl;
}
