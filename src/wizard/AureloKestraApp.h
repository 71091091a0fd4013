#pragma once

#include <QString>

#include <memory>

class UserSettings;

// The library's application object. The family dialogs keep their per-user
// settings (such as the last form file path of each family) in its store,
// organization "Corvane", application "AureloKestra", and find the library's
// data files in its module folder.
class CAurelo_KestraApp
{
public:
    // The one object of the library.
    static CAurelo_KestraApp& Instance();

    // Sets up the settings store and records the library file; later calls
    // do nothing. True once initialised.
    bool InitInstance();
    bool IsInitialised() const { return m_bInitialised; }

    // The per-user store; initialises the object on first use.
    UserSettings& Settings();
    // Folder of the library file itself, without a trailing separator.
    QString GetModuleFolder() const;
    // Full path of the library file.
    const QString& GetModuleFilePath() const { return m_strModuleFile; }
    static QString ModuleName();

private:
    CAurelo_KestraApp();
    ~CAurelo_KestraApp();
    CAurelo_KestraApp(const CAurelo_KestraApp&) = delete;
    CAurelo_KestraApp& operator=(const CAurelo_KestraApp&) = delete;

    bool m_bInitialised = false;
    QString m_strModuleFile;
    std::unique_ptr<UserSettings> m_pSettings;
};
