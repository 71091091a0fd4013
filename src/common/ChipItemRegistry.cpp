#include "ChipItemRegistry.h"

#include "ItemProperty.h"
#include "ModuleInfo.h"
#include "PathHelpers.h"
#include "ZyLog.h"

#include <QFileInfo>

#include <map>
#include <memory>

namespace {

struct ChipItemRegistry {
    // Chip names compared as exact text.
    std::map<QString, std::unique_ptr<C_ItemProperty>> items;
    // Roots by section name; only ones with a document are kept.
    std::map<QString, std::unique_ptr<C_ItemProperty>> roots;
    std::unique_ptr<C_ItemProperty> failedRoot;  // the last root without a document
    std::unique_ptr<C_ItemProperty> preloadedFailure;  // for the next call with its name
    std::function<void(const QString&)> reporter;
    QString fileError;  // why the last load of the file failed
};

ChipItemRegistry& Registry()
{
    static ChipItemRegistry registry;
    return registry;
}

void Report(const QString& message)
{
    const auto& reporter = Registry().reporter;
    if (reporter)
        reporter(message);
    else
        ZYLOG_AT(ZYLOG_ERROR, "ChipItemRegistry", message);
}

// All loaded items of the registry share the document of the one root item,
// and its section pool, so a parent named by many chips is one item.
const C_ItemProperty* LoadedItem()
{
    for (const auto& entry : Registry().roots) {
        if (entry.second->Document())
            return entry.second.get();
    }
    for (const auto& entry : Registry().items) {
        if (entry.second->Document())
            return entry.second.get();
    }
    return nullptr;
}

QString ChipPropertyPath()
{
    return JoinPath(ModuleFolder(), {QStringLiteral("ChipProperty.cfg")});
}

std::unique_ptr<C_ItemProperty> CreateChipItem(const QString& chipName, QString* message)
{
    const QString path = ChipPropertyPath();
    if (!QFileInfo::exists(path)) {
        Registry().fileError.clear();
        *message = QStringLiteral("Cannot find file %1 to load chip item info[%2]").arg(path, chipName);
        return std::make_unique<C_ItemProperty>();
    }
    // A load that failed left no document, so the next chip tries again.
    const C_ItemProperty* loaded = LoadedItem();
    auto item = loaded ? loaded->Bind(chipName) : std::make_unique<C_ItemProperty>(chipName, path);
    // A root that could not read the file says why (damaged, unreadable);
    // that reason follows the message, so a damaged file is not taken for
    // a chip it does not list.
    Registry().fileError = loaded ? QString() : item->GetErrorText();
    if (!item->IsValid()) {
        *message = QStringLiteral("Fail to load chip item [%1] from file %2").arg(chipName, path);
        if (!Registry().fileError.isEmpty())
            *message += QLatin1Char('\n') + Registry().fileError;
    }
    return item;
}

// A root read now: kept when it has a document, else handed back.
C_ItemProperty* ReadRoot(const QString& rootName, std::unique_ptr<C_ItemProperty>* failed)
{
    const C_ItemProperty* loaded = LoadedItem();
    auto root = loaded ? loaded->Bind(rootName) : std::make_unique<C_ItemProperty>(rootName, ChipPropertyPath());
    if (!root->Document()) {
        *failed = std::move(root);
        return failed->get();
    }
    return Registry().roots.emplace(rootName, std::move(root)).first->second.get();
}

} // namespace

I_ItemProperty* GetChipItem(const QString& chipName)
{
    auto& items = Registry().items;
    const auto found = items.find(chipName);
    if (found != items.end())
        return found->second.get();
    QString message;
    std::unique_ptr<C_ItemProperty> item = CreateChipItem(chipName, &message);
    C_ItemProperty* result = item.get();
    // Kept even when empty or invalid, so the message comes once per chip.
    // Stored before reporting: a message box may re-enter the registry.
    items.emplace(chipName, std::move(item));
    if (!message.isEmpty())
        Report(message);
    return result;
}

C_ItemProperty* GetChipPropertyRoot(const QString& rootName)
{
    ChipItemRegistry& registry = Registry();
    const auto found = registry.roots.find(rootName);
    if (found != registry.roots.end())
        return found->second.get();
    if (registry.preloadedFailure && registry.preloadedFailure->GetName() == rootName) {
        registry.failedRoot = std::move(registry.preloadedFailure);
        return registry.failedRoot.get();
    }
    // Kept alive until the next call when it failed, as the caller only looks at it.
    return ReadRoot(rootName, &registry.failedRoot);
}

void PreloadChipPropertyRoot(const QString& rootName)
{
    if (!Registry().roots.count(rootName))
        ReadRoot(rootName, &Registry().preloadedFailure);
}

QString ChipPropertyFileError()
{
    return Registry().fileError;
}

void SetChipItemReporter(std::function<void(const QString& message)> reporter)
{
    Registry().reporter = std::move(reporter);
}

void ResetChipItemRegistryForTesting()
{
    // Destroying a bound item never touches the document, so order is free.
    Registry().items.clear();
    Registry().roots.clear();
    Registry().failedRoot.reset();
    Registry().preloadedFailure.reset();
    Registry().fileError.clear();
}
