// SkinCatalogue: reading the item descriptions, writing the catalogue and templates, dressing the rig.
#include "SkinCatalogue.h"

#include "Authoring.h"

#include <cstdio>
#include <filesystem>

#include "SkinModels.h"
#include "platform/core/Application.h"
#include "platform/core/GameObject.h"
#include "platform/core/Scene.h"
#include "platform/core/Transform.h"
#include "platform/core/World.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SceneFile.h"
#include "skins/PlayerSkinInGame.h"

namespace author {

namespace skin_catalogue {

using Json = nlohmann::json;

// Reads the four kinds of skin item from JSON, checks them, and turns them into a shop catalogue,
// a preview template per item and switchable models on the player rig. ReadSkinDescriptions must
// run first, as the writing and dressing steps work from the list it fills. This array's order is
// shared state: the position becomes the kind number that picks the preview builder, is cast to
// SkinItemType and indexes the list in DressPlayerRig. An item's position in its list likewise
// ties its catalogue entry, template file and rig models together. Failures return false with a
// message in error.
const char* kKinds[] = {"Cycle", "Glove", "Helmet", "SpeedMeter"};
const char* kStats[] = {"Speed", "Handling", "Coins", "Merge"};
const char* kPurchases[] = {"RewardedAd", "Currency", "InAppPurchase", "Race"};

// Stops at the first problem, leaving item partly filled. Each failing return uses the comma
// operator: it assigns the message, then yields false.
bool ReadItem(const Json& j, const std::string& where, SkinItemDescription& item, std::string& error) {
    if (!j.is_object()) return error = where + ": expected an object", false;
    // Unknown keys are refused, so a misspelt optional key such as "stat" is reported instead of
    // being silently ignored.
    for (auto& [key, value] : j.items())
        if (key != "name" && key != "price" && key != "purchase" && key != "ads" && key != "stats" && key != "model")
            return error = where + ": unknown key \"" + key + "\"", false;
    if (!j.contains("name") || !j["name"].is_string() || j["name"].get<std::string>().empty())
        return error = where + ": needs a \"name\"", false;
    item.name = j["name"];
    // The range is tested as long long before the value is narrowed to int: 3000000000 is refused
    // here, where a 32-bit int could not hold it.
    if (!j.contains("price") || !j["price"].is_number_integer() || j["price"].get<long long>() < 0 ||
        j["price"].get<long long>() > 2'000'000'000)
        return error = where + ": \"price\" must be a whole number of coins, 0 to 2000000000", false;
    item.price = j["price"].get<int>();
    if (j.contains("purchase")) {
        // A value that is not a string becomes empty text, which matches none of the known
        // purchases and so ends in the same error.
        item.purchase = j["purchase"].is_string() ? j["purchase"].get<std::string>() : "";
        bool known = false;
        for (const char* p : kPurchases)
            known |= item.purchase == p;
        if (!known) return error = where + ": \"purchase\" must be RewardedAd, Currency, InAppPurchase or Race", false;
    }
    if (j.contains("ads")) {
        if (!j["ads"].is_number_integer() || j["ads"].get<int>() < 1 || j["ads"].get<int>() > 10)
            return error = where + ": \"ads\" must be 1 to 10", false;
        item.ads = j["ads"];
    }
    if (j.contains("stats")) {
        if (!j["stats"].is_object()) return error = where + ": \"stats\" must be an object", false;
        // Walking the known names rather than the JSON object gives the stats a fixed order,
        // whatever order the description lists them in.
        for (const char* s : kStats) {
            if (!j["stats"].contains(s)) continue;
            const Json& v = j["stats"][s];
            if (!v.is_number_integer() || v.get<int>() < 0 || v.get<int>() > 100)
                return error = where + ": stat \"" + s + "\" must be 0 to 100", false;
            item.stats.emplace_back(s, v.get<int>());
        }
        // A size mismatch reveals unknown stats: {"Speed": 5, "Luck": 3} stores one entry against
        // two in the JSON. This relies on item.stats being empty on entry, which the caller
        // ensures with a new item each time.
        if (item.stats.size() != j["stats"].size())
            return error = where + ": stats are Speed, Handling, Coins and Merge", false;
    }
    // A missing model becomes an empty object, so the part builders are handed an object in either
    // case.
    item.model = j.contains("model") ? j["model"] : Json::object();
    if (!item.model.is_object()) return error = where + ": \"model\" must be an object", false;
    return true;
}

// Prefix for build errors. It can quote the item's name because reading has already succeeded;
// ReadSkinDescriptions has to make do with the number.
std::string Where(const SkinKindDescription& kind, size_t i) {
    return std::string(kSkinsDir) + "/" + kind.kindName + ".json: item " + std::to_string(i) + " (" +
           kind.items[i].name + ")";
}

// Writes error when the path is missing but does not clear it on success, so a caller can do
// several lookups and test error once. With several missing, the last one is reported.
GameObject* Node(GameObject& root, const std::string& path, std::string& error) {
    engine::Transform* t = root.transform().Find(path);
    if (!t) error = "the player rig has no " + path;
    return t ? &t->gameObject() : nullptr;
}

// Removes the rig's own plain look under node: the named children, or all but the kept ones.
void Strip(GameObject& node, std::initializer_list<const char*> names, bool allBut = false) {
    // Children are collected first and destroyed afterwards, since destroying one during the walk
    // would change the list being walked.
    std::vector<GameObject*> doomed;
    for (engine::Transform* child : node.transform().children()) {
        bool listed = false;
        for (const char* n : names)
            listed |= child->gameObject().name() == n;
        // Without allBut the listed children go; with it the unlisted ones do. An empty list with
        // allBut therefore clears the node completely.
        if (listed != allBut) doomed.push_back(&child->gameObject());
    }
    for (GameObject* g : doomed)
        engine::DestroyImmediate(*g);
}

// One holder with a PlayerSkinInGame and a model per item, each built by `build`.
template <class Build>
bool Holder(SceneBuilder& b, GameObject& parent, const std::string& name, const SkinKindDescription& kind,
            const Vector3& pos, const Vector3& euler, Build build, std::string& error) {
    GameObject& holder = b.Make(name, &parent, pos, euler);
    std::vector<engine::Ref<GameObject>> models;
    for (size_t i = 0; i < kind.items.size(); ++i) {
        GameObject& model = b.Make(kind.kindName + "_" + std::to_string(i), &holder);
        if (!build(model, i)) return false;
        // Models are switched off as they are built, so the finished holder has none of them
        // showing by itself.
        model.SetActive(false);
        models.emplace_back(&model);
    }
    // Filled while asleep, so its first wake-up already knows its kind and models.
    holder.SetActive(false);
    auto& show = holder.AddComponent<PlayerSkinInGame>();
    // The cast holds only while SkinItemType's values follow the same order as kKinds.
    show.itemType = static_cast<SkinItemType>(kind.kind);
    show.skins = std::move(models);
    holder.SetActive(true);
    // Because error is tested here, it must be empty when Holder is called: an old message would
    // turn a good build into a failure.
    return error.empty();
}

} // namespace skin_catalogue

std::string SkinsDir() { return engine::Application::AssetsDir() + "/../" + kSkinsDir; }

// Replaces whatever kinds held. After a failure it contains just the kinds read before the bad
// one, so the result is usable only when this returns true.
bool ReadSkinDescriptions(const std::string& dir, std::vector<SkinKindDescription>& kinds, std::string& error) {
    using namespace skin_catalogue;
    kinds.clear();
    for (int k = 0; k < 4; ++k) {
        std::string path = dir + "/" + kKinds[k] + ".json";
        Json doc;
        if (!engine::ReadJsonFile(path, doc, error)) return false;
        std::string where = std::string(kSkinsDir) + "/" + kKinds[k] + ".json";
        if (!doc.is_object() || !doc.contains("items") || !doc["items"].is_array() || doc["items"].empty())
            return error = where + ": needs a non-empty \"items\" list", false;
        SkinKindDescription kind;
        kind.kind = k;
        kind.kindName = kKinds[k];
        // Without a "typeName" the catalogue shows the kind's own name.
        kind.typeName = doc.value("typeName", std::string(kKinds[k]));
        for (size_t i = 0; i < doc["items"].size(); ++i) {
            SkinItemDescription item;
            if (!ReadItem(doc["items"][i], where + ": item " + std::to_string(i), item, error)) return false;
            kind.items.push_back(std::move(item));
        }
        kinds.push_back(std::move(kind));
    }
    return true;
}

// The catalogue's icon and prefab entries and the template's path under prefabs all use this name,
// so they stay matched. It is built from the position, as in skins/Helmet_2, so inserting an item
// earlier in the list renames those after it.
std::string SkinAssetName(const SkinKindDescription& kind, size_t index) {
    return "skins/" + kind.kindName + "_" + std::to_string(index);
}

std::string CatalogueText(const std::vector<SkinKindDescription>& kinds) {
    using namespace skin_catalogue;
    engine::Json shop = engine::Json::array();
    for (const SkinKindDescription& kind : kinds) {
        engine::Json skins = engine::Json::array();
        for (size_t i = 0; i < kind.items.size(); ++i) {
            const SkinItemDescription& item = kind.items[i];
            engine::Json stats = engine::Json::array();
            for (auto& [type, value] : item.stats)
                stats.push_back({{"type", type}, {"value", value}});
            // prefKey is made from the position too, so reordering a list makes an existing key
            // mean another item. selectedPrefKey is shared by the whole kind.
            skins.push_back({{"skinName", item.name},
                             {"skinPrice", item.price},
                             {"icon", SkinAssetName(kind, i)},
                             {"skinPrefabUI", SkinAssetName(kind, i)},
                             {"purchaseType", item.purchase},
                             {"adsToUnlock", item.ads},
                             {"effectedValueType", stats},
                             {"prefKey", kind.kindName + "_" + std::to_string(i)},
                             {"selectedPrefKey", kind.kindName}});
        }
        shop.push_back({{"typeName", kind.typeName}, {"itemType", kind.kindName}, {"skins", skins}});
    }
    return engine::SceneFile::Dump(engine::Json{{"shopSkin", shop}});
}

bool BuildPreviewModel(SceneBuilder& b, GameObject& root, const SkinKindDescription& kind, size_t index,
                       std::string& error) {
    using namespace skin_catalogue;
    const Json& m = kind.items[index].model;
    std::string where = Where(kind, index);
    switch (kind.kind) {
    // The wheels hang under the frame and the handle beside it, the same nesting DressPlayerRig
    // expects under BikeParent.
    case 0: {
        GameObject& frame = b.Make("Frame", &root);
        GameObject& front = b.Make("FrontWheel", &frame, kFrontAxle);
        GameObject& rear = b.Make("RearWheel", &frame, kRearAxle);
        GameObject& handle = b.Make("Handle", &root, kHandleMount);
        return BuildBikePart(b, frame, m, BikePart::Frame, where, error) &&
               BuildBikePart(b, front, m, BikePart::FrontWheel, where, error) &&
               BuildBikePart(b, rear, m, BikePart::RearWheel, where, error) &&
               BuildBikePart(b, handle, m, BikePart::Handlebar, where, error);
    }
    case 1: {
        // A pair, fingers forward, as if holding a bar.
        for (int side = -1; side <= 1; side += 2) {
            // side is -1 for left and 1 for right, which puts the hands at x -0.09 and 0.09.
            GameObject& hand = b.Make(side < 0 ? "Left" : "Right", &root, {0.09f * static_cast<float>(side), 0, 0});
            if (!BuildGlove(b, hand, m, side, where, error)) return false;
        }
        return true;
    }
    case 2:
        return BuildHelmet(b, root, m, where, error);
    default:
        return BuildSpeedometer(b, root, m, false, where, error);
    }
}

bool PreviewTemplateText(const SkinKindDescription& kind, size_t index, std::string& text, std::string& error) {
    using namespace skin_catalogue;
    engine::Scene* scene = engine::Scenes().CreateScene("SkinTemplate");
    // A new builder per template starts the id counters at 0, so one item's ids do not depend on
    // the items written before it.
    SceneBuilder b(*scene);
    GameObject& root = b.Make(kind.kindName + "_" + std::to_string(index), nullptr, {0, 0, 0}, {0, 0, 0}, "skin");
    // The outcome is kept in ok so that the scratch scene is unloaded after a failure as well.
    bool ok = BuildPreviewModel(b, root, kind, index, error) && TemplateText(*scene, text, error);
    engine::Scenes().UnloadScene(scene);
    return ok;
}

// Writes the catalogue before the templates and stops at the first error. Files written up to then
// remain, so a failed run can leave a catalogue naming templates that are not there yet.
bool WriteSkinAssets(const std::string& assetsDir, const std::vector<SkinKindDescription>& kinds, std::string& error) {
    using namespace skin_catalogue;
    if (!WriteText(assetsDir + "/resources/SkinData.json", CatalogueText(kinds), error)) return false;
    for (const SkinKindDescription& kind : kinds)
        for (size_t i = 0; i < kind.items.size(); ++i) {
            std::string text;
            if (!PreviewTemplateText(kind, i, text, error)) return false;
            if (!WriteText(assetsDir + "/prefabs/" + SkinAssetName(kind, i) + ".json", text, error)) return false;
        }
    return true;
}

// Works in three stages: find the nodes, strip their plain look, then hang a holder of models on
// each mount. error must be empty on entry, as both the lookup check and Holder read it. A failure
// in the last stage leaves the rig stripped and partly dressed.
bool DressPlayerRig(SceneBuilder& b, GameObject& root, const std::vector<SkinKindDescription>& kinds,
                    std::string& error) {
    using namespace skin_catalogue;
    if (kinds.size() != 4) return error = "four kinds of item are needed to dress the rig", false;
    GameObject* frame = Node(root, "BikeParent/Frame", error);
    GameObject* front = Node(root, "BikeParent/Frame/FrontWheel", error);
    GameObject* rear = Node(root, "BikeParent/Frame/RearWheel", error);
    GameObject* handle = Node(root, "BikeParent/Handle", error);
    GameObject* handL = Node(root, "BikeParent/Body/AliveBody/ShoulderL/ElbowL/WristL", error);
    GameObject* handR = Node(root, "BikeParent/Body/AliveBody/ShoulderR/ElbowR/WristR", error);
    GameObject* full = Node(root, "BikeParent/FullBody", error);
    GameObject* headBone = Node(root, "BikeParent/FullBody/HeadBone", error);
    GameObject* head = Node(root, "BikeParent/FullBody/HeadBone/Head", error);
    GameObject* ragHead = Node(root, "DeadBody/RagTorso/RagHead", error);
    // One test covers the ten lookups, and it comes before anything is stripped, so a rig with a
    // missing node is left untouched.
    if (!error.empty()) return false;

    // The wheels are children of the frame and must survive, because front and rear point at them
    // and are used just below.
    Strip(*frame, {"FrontWheel", "RearWheel"}, true);
    Strip(*front, {}, true);
    Strip(*rear, {}, true);
    // Here the unwanted parts are named instead, so any other child of the handle stays.
    Strip(*handle, {"Stem", "Bar", "GripL", "GripR", "Speedometer"});
    Strip(*handL, {"Glove", "Fingers", "Cuff"});
    Strip(*handR, {"Glove", "Fingers", "Cuff"});
    Strip(*head, {"Helmet", "Visor"});
    Strip(*ragHead, {"Helmet"});

    const SkinKindDescription &bikes = kinds[0], &gloves = kinds[1], &helmets = kinds[2], &meters = kinds[3];
    // Makes a model builder for one bike part. The inner lambda copies part, since that parameter
    // is gone once the outer call returns; what it holds by reference outlives the Holder calls.
    auto bikePart = [&](BikePart part) {
        return [&, part](GameObject& model, size_t i) {
            return BuildBikePart(b, model, bikes.items[i].model, part, Where(bikes, i), error);
        };
    };
    const Vector3 zero{0, 0, 0};
    // The four holders are filled from the same bike list, so model i in each belongs to the same
    // bike.
    if (!Holder(b, *frame, "Frames", bikes, zero, zero, bikePart(BikePart::Frame), error) ||
        !Holder(b, *front, "FrontWheels", bikes, zero, zero, bikePart(BikePart::FrontWheel), error) ||
        !Holder(b, *rear, "RearWheels", bikes, zero, zero, bikePart(BikePart::RearWheel), error) ||
        !Holder(b, *handle, "Handlebars", bikes, zero, zero, bikePart(BikePart::Handlebar), error))
        return false;
    auto meter = [&](GameObject& model, size_t i) {
        return BuildSpeedometer(b, model, meters.items[i].model, true, Where(meters, i), error);
    };
    if (!Holder(b, *handle, "Speedometers", meters, kSpeedoMount, kSpeedoTilt, meter, error)) return false;

    // Gloves: on the first-person wrists, and on the whole rider's grips (finish camera).
    struct Mount {
        GameObject* parent;
        Vector3 pos;
        int side;
    };
    // The whole rider's forearms end at the grips: the handle mount plus the grip offset, from the saddle.
    const Vector3 saddle{0, 0.55f, -0.28f};
    std::vector<Mount> hands = {{handL, zero, -1}, {handR, zero, 1}};
    // The offsets add up to the handle mount plus (0.3 * side, -0.23, 0.33): 0.32 - 0.55 in y and
    // 0.05 + 0.28 in z.
    for (int side = -1; side <= 1; side += 2)
        hands.push_back({full, kHandleMount + Vector3(0.3f * static_cast<float>(side), 0.32f, 0.05f) - saddle, side});
    for (const Mount& m : hands) {
        // A zero position means the wrist node itself is the mount; the whole rider's grips get a
        // new node of their own.
        GameObject& at = m.pos == zero ? *m.parent : b.Make(m.side < 0 ? "GripHandL" : "GripHandR", m.parent, m.pos);
        // The bare hand sits beside the glove holder, not among its models, so it is not switched
        // off with them.
        BuildBareHand(b, at, m.side);
        int side = m.side;
        auto glove = [&, side](GameObject& model, size_t i) {
            return BuildGlove(b, model, gloves.items[i].model, side, Where(gloves, i), error);
        };
        if (!Holder(b, at, side < 0 ? "GlovesL" : "GlovesR", gloves, zero, zero, glove, error)) return false;
    }

    // Helmets: the whole rider's head (finish camera) and the ragdoll's (death camera). The head
    // shapes are scaled spheres, so the helmets hang on the unscaled head nodes beside them.
    auto helmet = [&](GameObject& model, size_t i) {
        return BuildHelmet(b, model, helmets.items[i].model, Where(helmets, i), error);
    };
    // The stripped helmet was a child of Head, but the new ones go on its parent, HeadBone, to
    // escape the head's scale.
    if (!Holder(b, *headBone, "Helmets", helmets, zero, zero, helmet, error)) return false;
    if (!Holder(b, *ragHead, "Helmets", helmets, zero, zero, helmet, error)) return false;
    return true;
}

} // namespace author
