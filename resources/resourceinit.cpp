// The resource tree is compiled from two collections (files kept in the source
// tree and files made during the build). A static library links a collection only
// when something refers to it, so the one name the program initialises,
// Q_INIT_RESOURCE(resources), is defined here and brings in both.

int qInitResources_resources_kept();
int qInitResources_resources_generated();
int qCleanupResources_resources_kept();
int qCleanupResources_resources_generated();

int qInitResources_resources()
{
    qInitResources_resources_kept();
    qInitResources_resources_generated();
    return 1;
}

int qCleanupResources_resources()
{
    qCleanupResources_resources_generated();
    qCleanupResources_resources_kept();
    return 1;
}
