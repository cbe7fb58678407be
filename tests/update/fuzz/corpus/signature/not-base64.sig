%%not base64%%
