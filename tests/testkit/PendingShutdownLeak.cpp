// Linked into the game tests that use the public fixture (Testing/GameTest.h): it leaves the last
// scene script to GameManager::Shutdown, which does not delete it yet. Same rules as
// tests/testkit/pending-shutdown.supp; both go when Shutdown ends the scene script.
extern "C" const char* __lsan_default_suppressions()
{
    return "leak:GameManager::CreateScene\nleak:GameManager::ChangeScene\n";
}
