// Resources: the named data-asset cache.
#include "platform/serial/Resources.h"

#include "platform/core/Application.h"
#include "platform/core/Log.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SerialContext.h"

namespace engine {

namespace {
// Loads named data assets from JSON and keeps one shared instance per name in a map. Load in the
// header drives it: Find looks in the map, Read checks the name, parses the file and has ReadDoc
// fill the asset, and Store adds it only after success, so a failed read leaves no entry. ReadText
// takes the same ReadDoc path for text in memory but leaves the map alone.
std::map<std::string, std::shared_ptr<DataAsset>>& Cache() {
    static std::map<std::string, std::shared_ptr<DataAsset>> cache;
    return cache;
}

bool SafeName(const std::string& name) {
    // With no '.' or '/' accepted, a name stays one plain file name in the resources folder.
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
    // The map itself holds one reference, so a count of 1 means nobody else has the asset.
    return std::erase_if(Cache(), [](const auto& entry) { return entry.second.use_count() == 1; });
}

bool Resources::Read(const std::string& name, DataAsset& asset) {
    if (!SafeName(name)) {
        Log::Error("resources", "bad data asset name '" + name + "': 1 to 100 letters, digits, '_' or '-'");
        return false;
    }
    std::string path = PathFor(name);
    Json doc;
    std::string err;
    if (!ReadJsonFile(path, doc, err, "data asset not found") || !ReadDoc(doc, path, name, asset, err)) {
        Log::Error("resources", err);
        return false;
    }
    return true;
}

bool Resources::ReadText(std::string_view text, const std::string& label, DataAsset& asset, std::string& error) {
    Json doc;
    return ParseJsonText(text, label, doc, error) && ReadDoc(doc, label, label, asset, error);
}

bool Resources::ReadDoc(const Json& doc, const std::string& file, const std::string& name, DataAsset& asset,
                        std::string& error) {
    SerialContext ctx;
    ctx.file = file;
    std::string err;
    // ctx is tested even when ReadRecord succeeds, and its message wins when both it and err
    // report a failure.
    if (!ReadRecord(doc, err, ctx, file + ": " + name, [&](FieldVisitor& v) { asset.Visit(v); }) || ctx.failed()) {
        error = ctx.failed() ? ctx.error() : file + ": " + err;
        return false;
    }
    return true;
}

} // namespace engine
