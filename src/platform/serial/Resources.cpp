// Resources: the named data-asset cache.
#include "platform/serial/Resources.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SerialContext.h"

namespace engine {

namespace {
std::map<std::string, std::shared_ptr<DataAsset>>& Cache() {
    static std::map<std::string, std::shared_ptr<DataAsset>> cache;
    return cache;
}

bool SafeName(const std::string& name) {
    if (name.empty() || name.size() > 100) return false;
    for (char c : name)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-')) return false;
    return true;
}
} // namespace

std::string Resources::PathFor(const std::string& name) {
    return Application::AssetsDir() + "/resources/" + name + ".json";
}

std::shared_ptr<DataAsset> Resources::Find(const std::string& name) {
    auto it = Cache().find(name);
    return it == Cache().end() ? nullptr : it->second;
}

void Resources::Store(const std::string& name, std::shared_ptr<DataAsset> asset) { Cache()[name] = std::move(asset); }
void Resources::UnloadAll() { Cache().clear(); }

size_t Resources::UnloadUnusedAssets() {
    return std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; });
}

bool Resources::Read(const std::string& name, DataAsset& asset) {
    if (!SafeName(name)) {
        Log::Error("resources", "bad data asset name '" + name + "'");
        return false;
    }
    std::string path = PathFor(name);
    Json doc;
    std::string err;
    if (!ReadJsonFile(path, doc, err, "data asset not found")) {
        Log::Error("resources", err);
        return false;
    }
    SerialContext ctx;
    ctx.file = path;
    if (!ReadRecord(doc, err, ctx, path + ": " + name, [&](FieldVisitor& v) { asset.Visit(v); }) || ctx.failed()) {
        Log::Error("resources", ctx.failed() ? ctx.error() : path + ": " + err);
        return false;
    }
    return true;
}

} // namespace engine
