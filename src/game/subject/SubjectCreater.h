#pragma once

// The builder and cache of character subject data.  For one folder,
// subject and set name it reads which layers exist from the folder's
// "layer_positions.xml" (the node "root/" + set name: parts, their variants
// in document order, and below them any node that carries "position" and
// "deep_level"), the links and preset colours from the "subjects" property
// set, and the layer images through the caller's loader.  The data is
// shared by every picture on the same triple and counted; the last release
// drops it.  One lock guards the cache for every operation, so pictures may
// be created on a loading thread while the main thread reads.

#include "game/subject/SubjectImage.h"

#include <functional>
#include <map>
#include <memory>
#include <mutex>
#include <string>
#include <vector>

namespace vanto::quobel {
class QuobelPropertyHolder;
}

namespace vanto::quobel::xml {
class Document;
}

namespace vanto::quobel_game::vor_lane {

inline constexpr const char* subjects_property_manager_id = "subjects";

// Decimal text of the number, as the property paths and keys write it.
std::string int_to_string(int value);
// The names in order with the separator between them.
std::string join_path(const std::vector<std::string>& names, const std::string& separator);

class SubjectCreater : public SubjectDataProvider {
public:
    using Links = std::map<std::string, std::vector<std::string>>;
    // The document of a layer file, or null when it cannot be read.
    using DocumentReader = std::function<std::shared_ptr<const quobel::xml::Document>(const std::string& path)>;

    // Reads layer files through the game's file layer.
    SubjectCreater();
    explicit SubjectCreater(DocumentReader reader);
    ~SubjectCreater() override;
    SubjectCreater(const SubjectCreater&) = delete;
    SubjectCreater& operator=(const SubjectCreater&) = delete;

    // The process-wide builder.
    static const std::shared_ptr<SubjectCreater>& instance();

    // Builds the data on its first user, counts later ones.  Null when the
    // layer file or its set node is missing; a failed layer file is read
    // again next time.
    std::shared_ptr<SubjectData> create(const std::string& folder, const std::string& subject,
                                        const std::string& set_name,
                                        const std::shared_ptr<BaseImageLoader>& loader) override;
    // One user less; at none the data leaves the cache and, when the cache
    // is empty, the "subjects" property set goes (read again next time);
    // data still held elsewhere then keeps its parts but loses its links
    // and property holder.  Nothing for a triple without data.
    void release(const std::string& folder, const std::string& subject, const std::string& set_name) override;
    // Drops the triple from the cache whatever its count.
    void remove(const std::string& folder, const std::string& subject, const std::string& set_name);

    // Lookups; empty values when the triple has no data.
    std::shared_ptr<const SubjectData> subject_data(const std::string& folder, const std::string& subject,
                                                    const std::string& set_name) const;
    Links links(const std::string& folder, const std::string& subject, const std::string& set_name) const;
    std::vector<std::string> links_of(const std::string& folder, const std::string& subject,
                                      const std::string& set_name, const std::string& name) const;
    std::shared_ptr<quobel::QuobelPropertyHolder> subject_properties(const std::string& folder,
                                                                     const std::string& subject,
                                                                     const std::string& set_name) const;
    // The number of users; 0 without data.
    int use_count(const std::string& folder, const std::string& subject, const std::string& set_name) const;
    // Whether a layer file of the folder was asked for, and whether it was read.
    bool has_layer_document_entry(const std::string& folder) const;
    bool has_layer_document(const std::string& folder) const;

    class Data;
    struct Lock;

private:
    std::shared_ptr<Data> find(const std::string& folder, const std::string& subject,
                               const std::string& set_name) const;
    void remove_locked(const std::string& folder, const std::string& subject, const std::string& set_name);

    DocumentReader reader_;
    std::shared_ptr<Lock> subject_creater_lock_;
    std::map<std::string, std::map<std::string, std::map<std::string, std::shared_ptr<Data>>>> subject_cache_;
    std::map<std::string, std::shared_ptr<const quobel::xml::Document>> layer_documents_;
    // Every data built since the property set was registered, to unbind
    // those still held when it goes.
    std::vector<std::weak_ptr<Data>> built_;
};

// Installs the process-wide builder as the pictures' subject data provider.
void install_subject_creater();

} // namespace vanto::quobel_game::vor_lane
