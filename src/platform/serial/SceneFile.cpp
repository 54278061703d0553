// SceneFile: reading and writing scene and template files, and copying object trees.
#include "platform/serial/SceneFile.h"

#include <filesystem>
#include <fstream>
#include <map>

#include "platform/core/Application.h"
#include "platform/core/Layers.h"
#include "platform/core/Log.h"
#include "platform/core/World.h"
#include "platform/serial/ComponentRegistry.h"
#include "platform/serial/DocumentCache.h"
#include "platform/serial/JsonFile.h"
#include "platform/serial/SerialContext.h"

namespace engine {

namespace fs = std::filesystem;

namespace {

// Turns scene and template JSON into live objects, writes live objects back to JSON, and copies
// trees by doing both in a row. Reader builds objects, adding each to a created list and to the
// ids in a SerialContext; ResolveAll runs once the tree is complete, and the created list then
// goes to World's FinishConstruction, or to DiscardConstruction on failure. Writer leaves out
// values that match defaults, and for a template copy it builds a fresh copy with Reader and
// records the differences. Parsed templates stay in a map until UnloadPrefabs.
constexpr int kMaxTemplateDepth = 16;
// Object trees stay shallow enough for the recursive walks over them, here and in the engine.
constexpr int kMaxObjectDepth = 100;

// How many objects sit above a child of parent (0 at the top of a scene).
int LevelBelow(const Transform* parent) {
    int n = 0;
    for (const Transform* t = parent; t; t = t->parent())
        ++n;
    return n;
}

// Whether the tree under root has more than limit levels, counted without recursion.
bool TreeDeeperThan(const GameObject& root, int limit) {
    std::vector<std::pair<const Transform*, int>> todo{{&root.transform(), 1}};
    while (!todo.empty()) {
        auto [t, level] = todo.back();
        todo.pop_back();
        // The root counts as level 1, so with a limit of 100 a chain of 100 objects passes and one
        // of 101 does not. ReadObject draws the same line: it refuses a new object once
        // LevelBelow(parent) has reached 100.
        if (level > limit) return true;
        for (const Transform* c : t->children())
            todo.emplace_back(c, level + 1);
    }
    return false;
}

std::string TooDeepText() { return "objects nest deeper than " + std::to_string(kMaxObjectDepth) + " levels"; }

// Names that become file paths: letters, digits, '_', '-', ' ' and inner '/' for folders.
bool SafeAssetName(const std::string& name) {
    // Together with the search for "//" below, this rules out empty folder names: "props/lamp"
    // passes, while "/lamp", "props/" and "props//lamp" do not. A dot is not accepted either, so a
    // name can hold neither ".." nor an extension; the path functions add ".json" themselves.
    if (name.empty() || name.size() > 200 || name.front() == '/' || name.back() == '/') return false;
    for (char c : name)
        if (!(isalnum(static_cast<unsigned char>(c)) || c == '_' || c == '-' || c == ' ' || c == '/')) return false;
    return name.find("//") == std::string::npos;
}

std::string PrefabPath(const std::string& name) { return Application::AssetsDir() + "/prefabs/" + name + ".json"; }

// Reader keeps a reference to one document in here while it loads further templates nested in it.
// That works because adding to a std::map does not move the entries already present.
std::map<std::string, Json>& PrefabCache() {
    static std::map<std::string, Json> cache;
    return cache;
}

// ReadTemplate takes for granted that its root node is an object, so both sources of templates,
// LoadPrefab and ReadTemplateText, come through here first.
bool CheckTemplate(const Json& doc, const std::string& label, std::string& error) {
    if (doc.is_object()) return true;
    error = label + ": a template file holds one object";
    return false;
}

// The pointer belongs to the cache and is good until UnloadPrefabs clears it. Only a document that
// was read and holds an object is stored, so after a failure the next call asks DocumentCache
// again.
const Json* LoadPrefab(const std::string& name, std::string& error) {
    if (!SafeAssetName(name)) {
        error = "bad template name '" + name + "'";
        return nullptr;
    }
    std::string path = PrefabPath(name);
    auto& cache = PrefabCache();
    auto it = cache.find(path);
    if (it != cache.end()) return &it->second;
    Json doc;
    if (!DocumentCache::Read(path, doc, error) || !CheckTemplate(doc, path, error)) return nullptr;
    return &cache.emplace(path, std::move(doc)).first->second;
}

// ---- reading -------------------------------------------------------------------------------

class Reader {
public:
    Reader(SerialContext& ctx, Scene& scene, std::vector<GameObject*>& created)
        : ctx_(ctx), scene_(scene), created_(created) {}

    GameObject* ReadNode(const Json& node, Transform* parent, int depth);
    // The template's objects, read as a copy called instanceId (its root answers to that id).
    GameObject* ReadTemplate(const Json& rootNode, Transform* parent, const std::string& instanceId,
                             const std::string& file, int depth);

private:
    // Returns false so that a bool method can fail in one statement. Methods that return a pointer
    // write "Fail(...), nullptr", where the comma operator drops the false.
    bool Fail(const std::string& msg) {
        ctx_.Fail(msg);
        return false;
    }
    std::string Where(const GameObject* o) const { return ctx_.file + ": " + (o ? o->Path() : std::string("/")); }
    GameObject* ReadObject(const Json& node, Transform* parent, const std::string& fullId, int depth);
    GameObject* ReadInstance(const Json& node, Transform* parent, int depth);
    bool ReadTransform(const Json& node, Transform& t, const std::string& where);
    bool ReadComponents(const Json& list, GameObject& o);
    bool ReadComponentFields(const Json& node, Component& c, GameObject& o, const std::set<std::string>& reserved);
    bool ApplyOverrides(const Json& list, GameObject& root, const std::string& instanceId);
    bool CheckKeys(const Json& node, std::initializer_list<const char*> allowed, const std::string& where);
    bool ClaimId(const std::string& fullId, GameObject& o, const std::string& where);

    // Shared by one whole read: ids maps full ids to objects, scope is the prefix put before ids,
    // and file is the label used in messages. ReadTemplate and ApplyOverrides change scope for a
    // while and put it back.
    SerialContext& ctx_;
    Scene& scene_;
    // Owned by the caller. It holds the objects made so far even when the read fails, because that
    // is how the caller knows what to discard.
    std::vector<GameObject*>& created_;
};

// An unknown key fails the load, so a misspelt one is not silently ignored. When ReadObject,
// ReadInstance or another caller learns a new key, its allowed list has to grow too.
bool Reader::CheckKeys(const Json& node, std::initializer_list<const char*> allowed, const std::string& where) {
    for (auto it = node.begin(); it != node.end(); ++it) {
        bool ok = false;
        for (const char* a : allowed)
            ok = ok || it.key() == a;
        if (!ok) return Fail(where + ": unknown key '" + it.key() + "'");
    }
    return true;
}

bool Reader::ClaimId(const std::string& fullId, GameObject& o, const std::string& where) {
    // emplace leaves an existing entry alone and reports false, so the first owner of an id keeps
    // it and the second object is refused.
    if (!ctx_.ids.emplace(fullId, &o).second) return Fail(where + ": duplicate id '" + fullId + "'");
    o.SetId(fullId);
    return true;
}

GameObject* Reader::ReadNode(const Json& node, Transform* parent, int depth) {
    // Checked before every object, so a quit (a signal, say) need not wait for a long load.
    if (Application::QuitRequested()) return Fail("loading stopped: the game is quitting"), nullptr;
    if (!node.is_object()) {
        Fail(ctx_.file + ": " + (parent ? parent->gameObject().Path() : std::string("/")) +
             ": an object must be a JSON object");
        return nullptr;
    }
    // The "prefab" key alone decides how a node is read; ReadInstance makes its own check of the
    // id.
    if (node.contains("prefab")) return ReadInstance(node, parent, depth);
    // A slash separates the id of a template copy from the ids inside it, so a single id may not
    // contain one. Under the scope "door1/", the id "hinge" becomes "door1/hinge".
    auto id = node.find("id");
    if (id == node.end() || !id->is_string() || id->get<std::string>().empty() ||
        id->get<std::string>().find('/') != std::string::npos) {
        std::string nm = node.contains("name") && node["name"].is_string() ? node["name"].get<std::string>() : "?";
        Fail(ctx_.file + ": " + (parent ? parent->gameObject().Path() : std::string()) + "/" + nm +
             ": every object needs an \"id\" string without '/'");
        return nullptr;
    }
    return ReadObject(node, parent, ctx_.scope + id->get<std::string>(), depth);
}

GameObject* Reader::ReadObject(const Json& node, Transform* parent, const std::string& fullId, int depth) {
    std::string where = ctx_.file + ": " + (parent ? parent->gameObject().Path() : std::string());
    if (!CheckKeys(node, {"id", "name", "tag", "layer", "active", "transform", "components", "children"},
                   where + "/" + fullId))
        return nullptr;
    // The name defaults to the last part of the id: "door1/hinge" gives "hinge", and an id without
    // a slash is used whole. WritePlain relies on this when it leaves out a name equal to the id.
    std::string name = fullId.substr(fullId.rfind('/') == std::string::npos ? 0 : fullId.rfind('/') + 1);
    if (auto n = node.find("name"); n != node.end()) {
        if (!n->is_string()) return Fail(where + "/" + name + ": \"name\" must be a string"), nullptr;
        name = n->get<std::string>();
    }
    // Tested before the object is made. LevelBelow counts real ancestors, also those outside this
    // document, so a template read under a deep parent is held to the same limit as a scene.
    if (LevelBelow(parent) >= kMaxObjectDepth) return Fail(where + "/" + name + ": " + TooDeepText()), nullptr;
    GameObject& o = World::Current().CreateObject(name, &scene_, true);
    // Recorded straight after creation, ahead of the checks that can still fail, so an object
    // refused halfway is on the list that gets discarded.
    created_.push_back(&o);
    // The link must exist before the children are read, since LevelBelow finds their level by
    // following parent().
    if (parent) o.transform().SetParent(parent, false);
    if (!ClaimId(fullId, o, Where(&o))) return nullptr;
    if (auto t = node.find("tag"); t != node.end()) {
        if (!t->is_string()) return Fail(Where(&o) + ": \"tag\" must be a string"), nullptr;
        o.SetTag(t->get<std::string>());
    }
    if (auto l = node.find("layer"); l != node.end()) {
        // A layer is given by name. A number or any other type becomes -1 and is refused in the
        // same way as a name for which NameToLayer returns a negative value.
        int layer = l->is_string() ? Layers::NameToLayer(l->get<std::string>()) : -1;
        if (layer < 0) return Fail(Where(&o) + ": unknown layer " + l->dump()), nullptr;
        o.SetLayer(layer);
    }
    if (auto a = node.find("active"); a != node.end()) {
        if (!a->is_boolean()) return Fail(Where(&o) + ": \"active\" must be true or false"), nullptr;
        o.SetActive(a->get<bool>());
    }
    if (auto t = node.find("transform"); t != node.end())
        if (!ReadTransform(*t, o.transform(), Where(&o) + " [Transform]")) return nullptr;
    if (auto cs = node.find("components"); cs != node.end())
        if (!ReadComponents(*cs, o)) return nullptr;
    if (auto ch = node.find("children"); ch != node.end()) {
        if (!ch->is_array()) return Fail(Where(&o) + ": \"children\" must be an array"), nullptr;
        // depth is passed on unchanged because it counts templates inside templates, not levels of
        // objects.
        for (auto& child : *ch)
            if (!ReadNode(child, &o.transform(), depth)) return nullptr;
    }
    return &o;
}

bool Reader::ReadTransform(const Json& node, Transform& t, const std::string& where) {
    if (!node.is_object()) return Fail(where + ": expected an object");
    if (!CheckKeys(node, {"position", "rotation", "scale"}, where)) return false;
    std::string err;
    // Starting from the current values means an absent key leaves that part alone: on a template
    // copy, a node with only "position" keeps the template's rotation and scale. Nothing is set
    // until all three parts have been read without error.
    Vector3 p = t.localPosition(), s = t.localScale();
    Quaternion r = t.localRotation();
    if (auto it = node.find("position"); it != node.end() && !FieldCodec<Vector3>::Read(*it, p, err, ctx_, where))
        return Fail(where + ".position: " + err);
    if (auto it = node.find("rotation"); it != node.end() && !FieldCodec<Quaternion>::Read(*it, r, err, ctx_, where))
        return Fail(where + ".rotation: " + err);
    if (auto it = node.find("scale"); it != node.end() && !FieldCodec<Vector3>::Read(*it, s, err, ctx_, where))
        return Fail(where + ".scale: " + err);
    t.SetLocalPosition(p);
    t.SetLocalRotation(r);
    t.SetLocalScale(s);
    return true;
}

bool Reader::ReadComponents(const Json& list, GameObject& o) {
    if (!list.is_array()) return Fail(Where(&o) + ": \"components\" must be an array");
    for (auto& node : list) {
        if (!node.is_object() || !node.contains("type") || !node["type"].is_string())
            return Fail(Where(&o) + ": every component needs a \"type\" string");
        std::string type = node["type"].get<std::string>();
        auto c = ComponentRegistry::Instance().Create(type);
        if (!c) return Fail(Where(&o) + ": unknown component type '" + type + "'");
        // Added to the object first and filled afterwards, so Visit runs on a component that
        // already has its place. DefaultFields, by contrast, visits one that belongs to no object.
        Component& added = o.AddComponent(std::move(c));
        if (!ReadComponentFields(node, added, o, {"type", "enabled"})) return false;
    }
    return true;
}

// Serves both whole components and overrides. Keys that Visit did not claim and that are not in
// reserved are errors, so a Visit that passes over a field in some state makes that field unknown
// in files. Overrides also reserve "index", which ApplyOverrides uses to pick the component.
bool Reader::ReadComponentFields(const Json& node, Component& c, GameObject& o, const std::set<std::string>& reserved) {
    std::string where = Where(&o) + " [" + c.TypeName() + "]";
    if (auto e = node.find("enabled"); e != node.end()) {
        if (!e->is_boolean()) return Fail(where + ".enabled: expected true or false");
        c.SetEnabled(e->get<bool>());
    }
    FieldVisitor v(node, ctx_, where);
    c.Visit(v);
    if (ctx_.failed()) return false;
    auto extra = v.UnclaimedKeys(reserved);
    if (!extra.empty()) return Fail(where + "." + extra.front() + ": unknown field");
    return true;
}

// Builds the whole template first and then lays the node's own values over it. Overrides come
// last, so an entry for the root (target "") wins over the name or active flag given on the node
// itself.
GameObject* Reader::ReadInstance(const Json& node, Transform* parent, int depth) {
    std::string where = ctx_.file + ": " + (parent ? parent->gameObject().Path() : std::string());
    if (!CheckKeys(node, {"id", "prefab", "name", "active", "transform", "overrides"}, where)) return nullptr;
    auto id = node.find("id");
    if (id == node.end() || !id->is_string() || id->get<std::string>().empty() ||
        id->get<std::string>().find('/') != std::string::npos)
        return Fail(where + "/?: a template copy needs an \"id\" string without '/'"), nullptr;
    if (!node["prefab"].is_string()) return Fail(where + ": \"prefab\" must be a template name"), nullptr;
    std::string prefab = node["prefab"].get<std::string>();
    // The first template in a scene is read at depth 0 and each one inside it at one more, so
    // depths 0 to 15 allow 16 nested templates and the 17th is refused. The object level limit
    // cannot stand in for this: a template whose root is a copy of itself would recurse without
    // ever making an object.
    if (depth >= kMaxTemplateDepth)
        return Fail(where + ": templates nest too deeply (does '" + prefab + "' contain itself?)"), nullptr;
    std::string err;
    const Json* doc = LoadPrefab(prefab, err);
    if (!doc) return Fail(where + "/" + id->get<std::string>() + ": template '" + prefab + "': " + err), nullptr;

    // ReadTemplate switches ctx_.file while it works, so errors inside the template name the
    // template's file, while errors from the steps below name the file that holds the copy.
    GameObject* root = ReadTemplate(*doc, parent, ctx_.scope + id->get<std::string>(), PrefabPath(prefab), depth + 1);
    if (!root) return nullptr;
    std::string instanceId = root->id();
    root->SetPrefabSource(prefab);
    if (auto n = node.find("name"); n != node.end()) {
        if (!n->is_string()) return Fail(Where(root) + ": \"name\" must be a string"), nullptr;
        root->SetName(n->get<std::string>());
    }
    if (auto a = node.find("active"); a != node.end()) {
        if (!a->is_boolean()) return Fail(Where(root) + ": \"active\" must be true or false"), nullptr;
        root->SetActive(a->get<bool>());
    }
    if (auto t = node.find("transform"); t != node.end())
        if (!ReadTransform(*t, root->transform(), Where(root) + " [Transform]")) return nullptr;
    if (auto o = node.find("overrides"); o != node.end())
        if (!ApplyOverrides(*o, *root, instanceId)) return nullptr;
    return root;
}

GameObject* Reader::ReadTemplate(const Json& rootNode, Transform* parent, const std::string& instanceId,
                                 const std::string& file, int depth) {
    // Nested templates change the same ctx_, so the old values are kept here and put back before
    // the result is tested, on success and failure alike.
    std::string savedScope = ctx_.scope, savedFile = ctx_.file;
    ctx_.scope = instanceId + "/";
    ctx_.file = file;
    GameObject* root = nullptr;
    if (rootNode.contains("prefab")) { // a template that is itself a copy of another
        root = ReadInstance(rootNode, parent, depth);
    } else {
        // For a copy "door1" of a template whose root is "door", the root is first claimed as
        // "door1/door". Its child "hinge" becomes "door1/hinge", not "door1/door/hinge", because
        // scope grows with templates and not with the nesting of objects.
        auto innerId = rootNode.find("id");
        if (innerId == rootNode.end() || !innerId->is_string())
            Fail(ctx_.file + ": the template's root object needs an \"id\"");
        else
            root = ReadObject(rootNode, parent, ctx_.scope + innerId->get<std::string>(), depth);
    }
    ctx_.scope = savedScope;
    ctx_.file = savedFile;
    if (!root) return nullptr;
    // The copy's root answers to the instance id; its inner id still works inside the template.
    ctx_.ids[instanceId] = root;
    root->SetId(instanceId);
    return root;
}

bool Reader::ApplyOverrides(const Json& list, GameObject& root, const std::string& instanceId) {
    if (!list.is_array()) return Fail(Where(&root) + ": \"overrides\" must be an array");
    std::string savedScope = ctx_.scope;
    // Fields in overrides are thereby read relative to the copy, not to the file that holds it.
    // Each way out below has to restore the old scope.
    ctx_.scope = instanceId + "/";
    for (auto& entry : list) {
        if (!entry.is_object() || !entry.contains("target") || !entry["target"].is_string()) {
            ctx_.scope = savedScope;
            return Fail(Where(&root) + ": each override needs a \"target\" (\"\" for the root)");
        }
        // CheckKeys has already recorded the failure, so leaving the loop is enough: scope is
        // restored below and ctx_.failed() gives the result.
        if (!CheckKeys(entry, {"target", "name", "active", "components"}, Where(&root) + " override")) break;
        std::string target = entry["target"].get<std::string>();
        GameObject* o = target.empty() ? &root : nullptr;
        if (!o) {
            // Targets are ids inside the copy: in "door1", the target "hinge" means "door1/hinge",
            // and "lamp/bulb" reaches into a template copy nested there.
            auto it = ctx_.ids.find(instanceId + "/" + target);
            o = it == ctx_.ids.end() ? nullptr : it->second;
        }
        if (!o) {
            Fail(Where(&root) + ": override target '" + target + "' is not in the template");
            break;
        }
        if (auto n = entry.find("name"); n != entry.end() && n->is_string()) o->SetName(n->get<std::string>());
        if (auto a = entry.find("active"); a != entry.end() && a->is_boolean()) o->SetActive(a->get<bool>());
        auto cs = entry.find("components");
        if (cs == entry.end()) continue;
        if (!cs->is_array()) {
            Fail(Where(o) + ": override \"components\" must be an array");
            break;
        }
        for (auto& cn : *cs) {
            if (!cn.is_object() || !cn.contains("type") || !cn["type"].is_string()) {
                Fail(Where(o) + ": every component override needs a \"type\"");
                break;
            }
            std::string type = cn["type"].get<std::string>();
            // The index counts only components of the named type, from 0, and is 0 when left out.
            // On an object with types A, B, A, the type A with index 1 picks the third component.
            int index = cn.contains("index") && cn["index"].is_number_integer() ? cn["index"].get<int>() : 0;
            Component* match = nullptr;
            int seen = 0;
            for (auto& c : o->components())
                if (type == c->TypeName() && seen++ == index) match = c.get();
            if (!match) {
                Fail(Where(o) + ": override of a " + type + " the template does not have");
                break;
            }
            if (!ReadComponentFields(cn, *match, *o, {"type", "index", "enabled"})) break;
        }
        // A break in the component loop leaves only that loop; this test ends the outer one as
        // well.
        if (ctx_.failed()) break;
    }
    ctx_.scope = savedScope;
    return !ctx_.failed();
}

// ---- writing -------------------------------------------------------------------------------

Json DefaultFields(const Component& c) {
    // Filled once per component type and kept from then on. A type the registry cannot create gets
    // an empty object, which matches no field, so WriteComponent writes all of its fields.
    static std::map<std::string, Json> cache;
    auto it = cache.find(c.TypeName());
    if (it != cache.end()) return it->second;
    Json node = Json::object();
    if (auto fresh = ComponentRegistry::Instance().Create(c.TypeName())) {
        SerialContext scratch;
        scratch.copying = true; // defaults never point anywhere; keep any slip harmless
        FieldVisitor v(FieldVisitor::Mode::Write, node, scratch, "");
        // This component is attached to no object, so a Visit must be able to write its fields
        // without one.
        fresh->Visit(v);
    }
    return cache.emplace(c.TypeName(), node).first->second;
}

Json WriteTransform(const Transform& t) {
    SerialContext scratch;
    Json node = Json::object();
    // Zero position, zero rotation and a scale of 1 are left out. A transform with all three gives
    // an empty object, and WritePlain then drops the whole key.
    if (t.localPosition() != Vector3(0)) node["position"] = FieldCodec<Vector3>::Write(t.localPosition(), scratch);
    Json rot = FieldCodec<Quaternion>::Write(t.localRotation(), scratch);
    if (rot != Json::array({0.0, 0.0, 0.0})) node["rotation"] = rot;
    if (t.localScale() != Vector3(1)) node["scale"] = FieldCodec<Vector3>::Write(t.localScale(), scratch);
    return node;
}

class Writer {
public:
    explicit Writer(SerialContext& ctx) : ctx_(ctx) {}
    Json WriteNode(const GameObject& o);

private:
    Json WritePlain(const GameObject& o, bool withChildren);
    Json WriteComponent(const Component& c, bool diffDefaults);
    Json WriteInstance(const GameObject& root);
    std::string LocalId(const GameObject& o) const {
        const std::string& id = o.id();
        // rfind with position 0 tests for a prefix only. With the writeScope "door1/", the id
        // "door1/hinge" becomes "hinge", and an id outside the scope is kept whole.
        return id.rfind(ctx_.writeScope, 0) == 0 ? id.substr(ctx_.writeScope.size()) : id;
    }
    SerialContext& ctx_;
};

Json Writer::WriteComponent(const Component& c, bool diffDefaults) {
    Json fields = Json::object();
    FieldVisitor v(FieldVisitor::Mode::Write, fields, ctx_, "");
    // Visit is one non-const method for both directions, chosen by the visitor's mode; the cast
    // lets a const component go through it.
    const_cast<Component&>(c).Visit(v);
    Json node = Json::object();
    node["type"] = c.TypeName();
    if (!c.enabled()) node["enabled"] = false;
    // Leaving out fields equal to the default means that changing a component's default also
    // changes what existing files mean. With diffDefaults false the comparison object is empty, so
    // no field is dropped; WriteInstance needs that.
    Json defaults = diffDefaults ? DefaultFields(c) : Json::object();
    for (auto it = fields.begin(); it != fields.end(); ++it) {
        auto d = defaults.find(it.key());
        if (d != defaults.end() && *d == it.value()) continue;
        node[it.key()] = it.value();
    }
    return node;
}

Json Writer::WritePlain(const GameObject& o, bool withChildren) {
    Json node = Json::object();
    std::string id = LocalId(o);
    node["id"] = id;
    if (o.name() != id) node["name"] = o.name();
    if (o.tag() != "Untagged") node["tag"] = o.tag();
    if (o.layer() != 0) node["layer"] = Layers::LayerToName(o.layer());
    if (!o.activeSelf()) node["active"] = false;
    Json t = WriteTransform(o.transform());
    if (!t.empty()) node["transform"] = t;
    Json cs = Json::array();
    // The transform is listed among the components too, but it has a key of its own and must not
    // be written twice.
    for (auto& c : o.components())
        if (c.get() != &o.transform() && c->IsAlive()) cs.push_back(WriteComponent(*c, true));
    if (!cs.empty()) node["components"] = cs;
    if (withChildren && o.transform().childCount() > 0) {
        Json ch = Json::array();
        for (Transform* child : o.transform().children())
            ch.push_back(WriteNode(child->gameObject()));
        node["children"] = ch;
    }
    return node;
}

Json Writer::WriteNode(const GameObject& o) {
    // A template copy is stored as the template's name plus differences, so edits to the template
    // reach it at the next load wherever it has no override.
    if (!o.prefabSource().empty()) return WriteInstance(o);
    return WritePlain(o, true);
}

// Each object of a template copy, keyed by its id inside the copy ("" for the root).
void Flatten(const GameObject& o, const std::string& instanceId, std::map<std::string, const GameObject*>& out) {
    std::string rel = o.id() == instanceId ? "" : o.id().substr(std::min(o.id().size(), instanceId.size() + 1));
    out[rel] = &o;
    for (Transform* c : o.transform().children())
        Flatten(c->gameObject(), instanceId, out);
}

Json Writer::WriteInstance(const GameObject& root) {
    // The baseline is a fresh copy of the template, read the same way and then discarded.
    const std::string& instanceId = root.id();
    Json probe = {{"id", LocalId(root)}, {"prefab", root.prefabSource()}};
    SerialContext freshCtx;
    freshCtx.file = "(template " + root.prefabSource() + ")";
    // The scope is whatever precedes the local id, so the fresh copy ends up with the same full id
    // as root. That is what lets Flatten use one instanceId for both trees.
    freshCtx.scope = instanceId.substr(0, instanceId.size() - LocalId(root).size());
    std::vector<GameObject*> created;
    Reader reader(freshCtx, *root.scene(), created);
    // This makes real objects in root's scene, without a parent, so they must be discarded on both
    // ways out: the failure branch and the end of the method. fresh and the pointers in base must
    // not be used after that.
    GameObject* fresh = reader.ReadNode(probe, nullptr, 0);
    if (fresh && !freshCtx.ResolveAll()) fresh = nullptr;
    Json node = Json::object();
    node["id"] = LocalId(root);
    node["prefab"] = root.prefabSource();
    if (!fresh) {
        World::Current().DiscardConstruction(created);
        ctx_.Fail(ctx_.file + ": " + root.Path() + ": cannot re-read its template: " + freshCtx.error());
        return node;
    }
    if (root.name() != fresh->name()) node["name"] = root.name();
    if (root.activeSelf() != fresh->activeSelf()) node["active"] = root.activeSelf();
    Json t = WriteTransform(root.transform());
    if (t != WriteTransform(fresh->transform())) node["transform"] = t;

    std::map<std::string, const GameObject*> mine, base;
    Flatten(root, instanceId, mine);
    Flatten(*fresh, instanceId, base);
    std::string savedScope = ctx_.writeScope;
    // Component fields are now written under the copy's prefix, the same one ApplyOverrides sets
    // as scope when it reads them back.
    ctx_.writeScope = instanceId + "/";
    Json overrides = Json::array();
    for (auto& [rel, o] : mine) {
        auto b = base.find(rel);
        if (b == base.end()) continue; // objects added to a copy at run time are not saved
        const GameObject& bo = *b->second;
        Json entry = Json::object();
        entry["target"] = rel;
        // The root's name and active flag already went onto the instance node above, so only inner
        // objects put them in an override.
        if (!rel.empty() && o->name() != bo.name()) entry["name"] = o->name();
        if (!rel.empty() && o->activeSelf() != bo.activeSelf()) entry["active"] = o->activeSelf();
        Json comps = Json::array();
        std::map<std::string, int> seen;
        for (auto& c : o->components()) {
            if (c.get() == &o->transform() || !c->IsAlive()) continue;
            // Components are paired by type and by position within that type, which is the count
            // ApplyOverrides uses for "index". One without a partner in the template is passed
            // over, since an override can only change a component the template has.
            int index = seen[c->TypeName()]++;
            const Component* bc = nullptr;
            int k = 0;
            for (auto& x : bo.components())
                if (std::string(x->TypeName()) == c->TypeName() && k++ == index) bc = x.get();
            if (!bc) continue;
            // Written with all fields, defaults included. If the default is 1, the template says 5
            // and the copy was set back to 1, dropping the 1 as a default would hide the
            // difference, and the copy would load with 5.
            Json mineJson = WriteComponent(*c, false);
            // The baseline has a context of its own, so a failure in writing it does not mark ctx_
            // as failed. It shares the writeScope, so that fields equal on both sides can come out
            // as equal JSON.
            SerialContext baseCtx;
            baseCtx.copying = true;
            baseCtx.writeScope = ctx_.writeScope;
            for (auto& [r, bobj] : base)
                baseCtx.inside.insert(bobj);
            Writer baseWriter(baseCtx);
            Json baseJson = baseWriter.WriteComponent(*bc, false);
            Json diff = Json::object();
            diff["type"] = c->TypeName();
            if (index) diff["index"] = index;
            for (auto it = mineJson.begin(); it != mineJson.end(); ++it) {
                if (it.key() == "type") continue;
                auto d = baseJson.find(it.key());
                if (d == baseJson.end() || *d != it.value()) diff[it.key()] = it.value();
            }
            if (!c->enabled() && bc->enabled()) diff["enabled"] = false;
            // An enabled component has no "enabled" key, so the loop above cannot notice one that
            // the template disables and the copy enables. It has to be written as true here.
            if (c->enabled() && !bc->enabled()) diff["enabled"] = true;
            // "type", and "index" when it is not 0, only serve to find the component, so a real
            // change needs more than those 1 or 2 keys. The entry is tested likewise below,
            // against its one fixed key, "target".
            if (diff.size() > (index ? 2u : 1u)) comps.push_back(diff);
        }
        if (!comps.empty()) entry["components"] = comps;
        if (entry.size() > 1) overrides.push_back(entry);
    }
    ctx_.writeScope = savedScope;
    if (!overrides.empty()) node["overrides"] = overrides;
    World::Current().DiscardConstruction(created);
    return node;
}

void CollectTree(const GameObject& o, std::set<const GameObject*>& out) {
    out.insert(&o);
    for (Transform* c : o.transform().children())
        CollectTree(c->gameObject(), out);
}

// Objects made at run time have no id, and copies repeat their original's; give each a unique
// one before anything refers to it, keeping ids inside template copies under their copy's id.
void AssignIds(const std::vector<GameObject*>& roots) {
    std::set<std::string> used;
    std::function<void(GameObject&, const std::string&, const std::string&)> walk =
        [&](GameObject& o, const std::string& oldParent, const std::string& newParent) {
            // The children still carry the old id as their prefix. If "door1" becomes "door1_1",
            // its child "door1/hinge" is turned into "door1_1/hinge" when the walk reaches it.
            // Roots get empty parents, so this step leaves their ids alone.
            std::string old = o.id();
            std::string id = old;
            if (!oldParent.empty() && oldParent != newParent && id.rfind(oldParent + "/", 0) == 0)
                id = newParent + id.substr(oldParent.size());
            // A slash in the name is replaced because ReadNode refuses an id that contains one.
            if (id.empty()) {
                id = o.name().empty() ? "obj" : o.name();
                for (char& ch : id)
                    if (ch == '/') ch = '_';
            }
            // The first object met keeps its id and later ones take the first free number: a
            // second "lamp" becomes "lamp_1", a third "lamp_2". The number goes on the last part,
            // as in "door1/lamp_1", so the prefix of the enclosing copy stays whole.
            if (used.count(id)) {
                size_t slash = id.rfind('/');
                std::string head = slash == std::string::npos ? "" : id.substr(0, slash + 1);
                std::string tail = slash == std::string::npos ? id : id.substr(slash + 1);
                std::string candidate = id;
                for (int n = 1; used.count(candidate); ++n)
                    candidate = head + tail + "_" + std::to_string(n);
                id = candidate;
            }
            // This changes the live object, although Write and CopyTree take theirs as const; the
            // new id stays on it after the write.
            o.SetId(id);
            used.insert(id);
            for (Transform* c : o.transform().children())
                walk(c->gameObject(), old, id);
        };
    for (auto* r : roots)
        walk(*r, "", "");
}

} // namespace

// ---- public API ----------------------------------------------------------------------------

bool SceneFile::ReadJson(const Json& doc, const std::string& fileLabel, Scene& scene, std::vector<GameObject*>& created,
                         std::string& error) {
    // On failure, created still holds the objects made so far, and discarding them is left to the
    // caller, as Load does.
    SerialContext ctx;
    ctx.file = fileLabel;
    if (!doc.is_object() || !doc.contains("objects") || !doc["objects"].is_array()) {
        error = fileLabel + ": a scene file is an object with an \"objects\" array";
        return false;
    }
    for (auto it = doc.begin(); it != doc.end(); ++it)
        if (it.key() != "objects" && it.key() != "name") {
            error = fileLabel + ": unknown key '" + it.key() + "'";
            return false;
        }
    Reader reader(ctx, scene, created);
    for (auto& node : doc["objects"])
        if (!reader.ReadNode(node, nullptr, 0)) break;
    // Waits until the whole document has been read, when ids is complete, so the order of objects
    // in the file does not matter to it.
    if (!ctx.failed()) ctx.ResolveAll();
    if (ctx.failed()) {
        error = ctx.error();
        return false;
    }
    return true;
}

bool SceneFile::Read(const std::string& path, Scene& scene, std::vector<GameObject*>& created, std::string& error) {
    Json doc;
    if (!DocumentCache::Read(path, doc, error)) return false;
    return ReadJson(doc, path, scene, created, error);
}

bool SceneFile::ReadText(std::string_view text, const std::string& label, Scene& scene,
                         std::vector<GameObject*>& created, std::string& error) {
    Json doc;
    if (!ParseJsonText(text, label, doc, error)) return false;
    return ReadJson(doc, label, scene, created, error);
}

bool SceneFile::ReadTemplateText(std::string_view text, const std::string& label, Scene& scene,
                                 std::vector<GameObject*>& created, std::string& error) {
    Json doc;
    if (!ParseJsonText(text, label, doc, error) || !CheckTemplate(doc, label, error)) return false;
    SerialContext ctx;
    ctx.file = label;
    Reader reader(ctx, scene, created);
    // The text is read as a template copy with the id "copy", so an object "hinge" in it becomes
    // "copy/hinge". The depth starts at 1 because the text is itself one template, which leaves
    // room for 15 more nested in it.
    GameObject* root = reader.ReadTemplate(doc, nullptr, "copy", label, 1);
    if (root && !ctx.failed()) ctx.ResolveAll();
    if (!root || ctx.failed()) {
        error = ctx.error();
        return false;
    }
    return true;
}

Scene* SceneFile::Load(const std::string& path, LoadSceneMode mode) {
    auto& sm = World::Current().scenes();
    // This comes before the file is read, so in Single mode the earlier scenes are gone even when
    // the file is refused and nullptr is returned.
    if (mode == LoadSceneMode::Single) sm.UnloadAll();
    // stem drops the folder and the extension: "scenes/town.json" makes a scene called "town".
    std::string name = fs::path(path).stem().string();
    Scene* scene = sm.CreateScene(name);
    std::vector<GameObject*> created;
    std::string error;
    if (!Read(path, *scene, created, error)) {
        // ReadNode ends a load with an error when the game is quitting. That is expected, so it is
        // logged as information and not as a refused file.
        if (Application::QuitRequested())
            Log::Info("scene", "loading " + path + " stopped: the game is quitting");
        else
            Log::Error("scene", "scene file refused: " + error);
        World::Current().DiscardConstruction(created);
        sm.UnloadScene(scene);
        return nullptr;
    }
    // The order counts: the scene is already active while FinishConstruction runs, and it is
    // announced only when its objects are finished.
    sm.SetActiveScene(scene);
    World::Current().FinishConstruction(created);
    sm.AnnounceLoaded(*scene, mode);
    return scene;
}

bool SceneFile::Write(const Scene& scene, Json& out, std::string& error) {
    // Checked ahead of AssignIds, CollectTree and the writer, which recurse once per level.
    // ReadObject enforces the same limit, so a scene deeper than the reader accepts is not
    // written.
    for (GameObject* r : scene.rootObjects())
        if (TreeDeeperThan(*r, kMaxObjectDepth)) {
            error = scene.name() + ": " + r->Path() + ": " + TooDeepText() + " to be written";
            return false;
        }
    SerialContext ctx;
    ctx.file = scene.name();
    AssignIds(scene.rootObjects());
    // inside has to cover all the roots before the first one is written, since a component there
    // may refer to an object under a later root.
    for (GameObject* r : scene.rootObjects())
        CollectTree(*r, ctx.inside);
    Writer writer(ctx);
    out = Json::object();
    out["name"] = scene.name();
    Json objects = Json::array();
    auto roots = scene.rootObjects(); // template re-reads may touch the live list
    for (GameObject* r : roots) {
        if (!r->IsAlive()) continue;
        objects.push_back(writer.WriteNode(*r));
        if (ctx.failed()) break;
    }
    // After a failure this holds only what was written up to that point, so out is meant for use
    // only when the result is true.
    out["objects"] = objects;
    if (ctx.failed()) {
        error = ctx.error();
        return false;
    }
    return true;
}

namespace {
// Like dump(2), but arrays of plain values stay on one line: [1.0, 2.0, 3.0].
void DumpValue(const Json& v, int indent, std::string& out) {
    auto pad = [&](int n) { out.append(static_cast<size_t>(n), ' '); };
    // The caller has already indented the line on which the value starts. indent is the column of
    // the closing bracket, and the contents go two further in.
    if (v.is_object()) {
        if (v.empty()) {
            out += "{}";
            return;
        }
        out += "{\n";
        size_t i = 0;
        for (auto it = v.begin(); it != v.end(); ++it, ++i) {
            pad(indent + 2);
            // Passing the key through a Json string lets dump add the quotes and the escapes.
            out += Json(it.key()).dump() + ": ";
            DumpValue(it.value(), indent + 2, out);
            out += i + 1 < v.size() ? ",\n" : "\n";
        }
        pad(indent);
        out += "}";
    } else if (v.is_array()) {
        // all_of is true for an empty array as well, so the empty case is tested first. [[1, 2],
        // [3]] is not flat: it is broken over lines, with [1, 2] and [3] each on a line of its
        // own.
        bool flat = std::all_of(v.begin(), v.end(), [](const Json& e) { return e.is_primitive(); });
        if (v.empty()) {
            out += "[]";
        } else if (flat) {
            out += "[";
            for (size_t i = 0; i < v.size(); ++i)
                out += (i ? ", " : "") + v[i].dump();
            out += "]";
        } else {
            out += "[\n";
            for (size_t i = 0; i < v.size(); ++i) {
                pad(indent + 2);
                DumpValue(v[i], indent + 2, out);
                out += i + 1 < v.size() ? ",\n" : "\n";
            }
            pad(indent);
            out += "]";
        }
    } else {
        out += v.dump();
    }
}
} // namespace

std::string SceneFile::Dump(const Json& doc) {
    std::string out;
    DumpValue(doc, 0, out);
    return out + "\n";
}

bool SceneFile::Save(const Scene& scene, const std::string& path, std::string& error) {
    Json doc;
    // The document is built before any file is opened, so a scene that cannot be written leaves
    // the disk untouched.
    if (!Write(scene, doc, error)) return false;
    // The temporary file sits beside the target, so the rename normally stays within one file
    // system and can replace the old file in one step.
    std::string tmp = path + ".tmp";
    {
        std::ofstream out(tmp, std::ios::binary | std::ios::trunc);
        if (!out) {
            error = path + ": cannot write the file";
            return false;
        }
        out << Dump(doc);
        // A stream's error state stays set, so this one test also covers the output above. The
        // block then closes the stream before the rename, which Windows can refuse while a file is
        // open.
        if (!out.flush()) {
            error = path + ": write failed";
            return false;
        }
    }
    std::error_code ec;
    fs::rename(tmp, path, ec); // never leave a half-written scene behind
    if (ec) {
        error = path + ": " + ec.message();
        return false;
    }
    return true;
}

FileSceneSource::FileSceneSource(std::string assetsDir) : assetsDir_(std::move(assetsDir)) {}

std::string FileSceneSource::PathFor(const std::string& name) const { return assetsDir_ + "/scenes/" + name + ".json"; }

bool FileSceneSource::Has(const std::string& name) const {
    return SafeAssetName(name) && fs::is_regular_file(PathFor(name));
}

bool FileSceneSource::Build(Scene& scene, std::vector<GameObject*>& created, std::string& error) {
    return SceneFile::Read(PathFor(scene.name()), scene, created, error);
}

bool PrefabExists(const std::string& name) {
    // This loads the template in full, so a malformed file counts as not existing, and one that
    // loads stays cached for the next instantiation.
    std::string err;
    return LoadPrefab(name, err) != nullptr;
}

// Ends the life of the pointers LoadPrefab gave out, so it must not run while a Reader is working.
// Objects already built do not refer to the cached documents and are unaffected.
void UnloadPrefabs() { PrefabCache().clear(); }

// ---- instantiation -------------------------------------------------------------------------

namespace {

GameObject* Finish(GameObject* root, std::vector<GameObject*>& created, SerialContext& ctx, const Vector3* pos,
                   const Quaternion* rot, const std::string& what) {
    // Both kinds of instantiation end here. Position and rotation are set before
    // FinishConstruction, so the object is in place by then; a null pointer leaves that part as it
    // was read.
    if (root && !ctx.failed()) ctx.ResolveAll();
    if (!root || ctx.failed()) {
        Log::Error("scene", "cannot instantiate " + what + ": " + ctx.error());
        World::Current().DiscardConstruction(created);
        return nullptr;
    }
    if (pos) root->transform().SetPosition(*pos);
    if (rot) root->transform().SetRotation(*rot);
    World::Current().FinishConstruction(created);
    return root;
}

GameObject* InstantiatePrefab(const PrefabRef& prefab, Transform* parent, const Vector3* pos, const Quaternion* rot) {
    World& w = World::Current();
    Scene* scene = parent ? parent->gameObject().scene() : w.scenes().GetActiveScene();
    if (!scene) scene = w.scenes().CreateScene("Untitled");
    SerialContext ctx;
    ctx.file = "(template " + prefab.name + ")";
    std::vector<GameObject*> created;
    Reader reader(ctx, *scene, created);
    // "props/lamp" gives "lamp". Without a slash rfind returns npos, which wraps to 0 when 1 is
    // added, so the whole name is kept. The folder has to go because ReadInstance refuses a slash
    // in an id.
    std::string id = prefab.name.substr(prefab.name.rfind('/') + 1);
    // A two-key node like one in a scene file takes this through the same checks as a load,
    // starting at template depth 0.
    GameObject* root = reader.ReadNode(Json{{"id", id}, {"prefab", prefab.name}}, parent, 0);
    return Finish(root, created, ctx, pos, rot, "template '" + prefab.name + "'");
}

GameObject* CopyTree(const GameObject& original, Transform* parent, const Vector3* pos, const Quaternion* rot) {
    if (TreeDeeperThan(original, kMaxObjectDepth)) {
        Log::Error("scene", "cannot copy " + original.Path() + ": " + TooDeepText());
        return nullptr;
    }
    SerialContext out;
    out.copying = true;
    out.file = "(copy of " + original.Path() + ")";
    AssignIds({const_cast<GameObject*>(&original)});
    CollectTree(original, out.inside);
    Writer writer(out);
    Json node = writer.WriteNode(original);
    if (out.failed()) {
        Log::Error("scene", "cannot copy " + original.Path() + ": " + out.error());
        return nullptr;
    }
    // A second context starts with no ids, so the copy can claim the same ids as the original
    // without being refused as a duplicate.
    SerialContext in;
    in.file = out.file;
    in.external = out.external;
    std::vector<GameObject*> created;
    Scene* scene = parent ? parent->gameObject().scene() : original.scene();
    Reader reader(in, *scene, created);
    GameObject* root = reader.ReadNode(node, parent, 0);
    // The node holds local values, which are not enough when the original has a parent and the
    // copy has none. Under an unrotated, unscaled parent at x = 10, a child at local x = 2 stands
    // at 12, so the copy is put at 12. With a parent given, the local values are kept.
    if (root && !pos && !rot && !parent) {
        // A plain copy lands where the original is in the world.
        Vector3 p = original.transform().position();
        Quaternion q = original.transform().rotation();
        return Finish(root, created, in, &p, &q, out.file);
    }
    return Finish(root, created, in, pos, rot, out.file);
}

} // namespace

GameObject* Instantiate(const PrefabRef& prefab, Transform* parent) {
    return InstantiatePrefab(prefab, parent, nullptr, nullptr);
}
GameObject* Instantiate(const PrefabRef& prefab, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return InstantiatePrefab(prefab, parent, &position, &rotation);
}
GameObject* Instantiate(const GameObject& original, Transform* parent) {
    return CopyTree(original, parent, nullptr, nullptr);
}
GameObject* Instantiate(const GameObject& original, const Vector3& position, const Quaternion& rotation,
                        Transform* parent) {
    return CopyTree(original, parent, &position, &rotation);
}

} // namespace engine
