#pragma once

// What the category and relation sets read from above the data layer: the module id of the
// view now in the frame, and the current categories of that module's category manager.
// Implemented by the category managers; tests install a fake.
struct ICategoryContext {
    virtual ~ICategoryContext() = default;
    virtual int ActiveModuleId() const = 0;
    virtual bool HasManager(int module) const = 0;
    virtual long CurrentPrimaryID(int module) const = 0;
    virtual long CurrentSecondaryID(int module) const = 0;
};

// Installs the context (not owned; nullptr: none). Returns the previous one.
ICategoryContext* SetCategoryContext(ICategoryContext* context);
// The installed context, or nullptr. Without one the active module is 0 with no manager.
ICategoryContext* CategoryContext();
