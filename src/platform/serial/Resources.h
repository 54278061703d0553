// Resources: named data assets from assets/resources/<name>.json, one shared instance per name.
#pragma once
#include <map>
#include <memory>
#include <string>
#include <string_view>

#include "platform/serial/FieldVisitor.h"

namespace engine {

// A data asset: a plain record with Visit(FieldVisitor&), loaded once and shared.
class DataAsset {
public:
    virtual ~DataAsset() = default;
    virtual void Visit(FieldVisitor&) {}
};

class Resources {
public:
    // nullptr (logged) when the file is missing or broken.
    template <class T> static std::shared_ptr<T> Load(const std::string& name) {
        auto existing = Find(name);
        if (existing) return std::dynamic_pointer_cast<T>(existing);
        auto asset = std::make_shared<T>();
        if (!Read(name, *asset)) return nullptr;
        Store(name, asset);
        return asset;
    }
    static void UnloadAll();
    // Drops the assets nobody holds any more (a low-memory warning); returns how many went.
    static size_t UnloadUnusedAssets();
    static std::string PathFor(const std::string& name);
    // A data asset's text held in memory, read as a file would be (label names it in errors).
    static bool ReadText(std::string_view text, const std::string& label, DataAsset& asset, std::string& error);

private:
    static std::shared_ptr<DataAsset> Find(const std::string& name);
    static void Store(const std::string& name, std::shared_ptr<DataAsset> asset);
    static bool Read(const std::string& name, DataAsset& asset);
    static bool ReadDoc(const Json& doc, const std::string& file, const std::string& name, DataAsset& asset,
                        std::string& error);
};

} // namespace engine
