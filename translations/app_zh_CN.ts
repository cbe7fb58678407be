<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>AppcastUpdateWindow</name>
    <message>
        <source>Kestrelhub-Software Update</source>
        <translation>Kestrelhub-软件更新</translation>
    </message>
    <message>
        <source>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;A new version of %1(%2) is available ! you have %3. Would you like to download it now?&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</source>
        <translation>&lt;html&gt;&lt;head/&gt;&lt;body&gt;&lt;p&gt;&lt;span style=&quot; font-size:10pt;&quot;&gt;%1 有新版本（%2）可用！您当前的版本是 %3。现在下载吗？&lt;/span&gt;&lt;/p&gt;&lt;/body&gt;&lt;/html&gt;</translation>
    </message>
    <message>
        <source>Release Notes:</source>
        <translation>更新说明：</translation>
    </message>
    <message>
        <source>Skip This Version</source>
        <translation>跳过此版本</translation>
    </message>
    <message>
        <source>Remind Me Later</source>
        <translation>稍后提醒我</translation>
    </message>
    <message>
        <source>OK</source>
        <translation>确定</translation>
    </message>
</context>
<context>
    <name>AppcastUpdater</name>
    <message>
        <source>Feed download failed: %1.</source>
        <translation>更新信息下载失败：%1。</translation>
    </message>
    <message>
        <source>the address is not secure</source>
        <translation>地址不安全</translation>
    </message>
    <message>
        <source>the feed is too large</source>
        <translation>更新信息过大</translation>
    </message>
    <message>
        <source>too many redirects</source>
        <translation>重定向次数过多</translation>
    </message>
    <message>
        <source>Feed parsing failed: %1 %2.</source>
        <translation>更新信息解析失败：%1 %2。</translation>
    </message>
    <message>
        <source>No updates were found.</source>
        <translation>没有发现更新。</translation>
    </message>
    <message>
        <source>Feed error: invalid &quot;release notes&quot; link</source>
        <translation>更新信息错误：“更新说明”链接无效</translation>
    </message>
    <message>
        <source>Feed error: invalid &quot;enclosure&quot; with the download link</source>
        <translation>更新信息错误：下载链接所在的“enclosure”无效</translation>
    </message>
    <message>
        <source>Unable to open this link in a browser. Please do it manually.</source>
        <translation>无法在浏览器中打开此链接，请手动打开。</translation>
    </message>
    <message>
        <source>Error</source>
        <translation>错误</translation>
    </message>
    <message>
        <source>Now version is %1</source>
        <translation>当前版本为 %1</translation>
    </message>
</context>
<context>
    <name>AutoFillManager</name>
    <message>
        <source>Passwords</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Search</source>
        <translation>搜索</translation>
    </message>
    <message>
        <source>Server</source>
        <translation>服务器</translation>
    </message>
    <message>
        <source>Username</source>
        <translation>用户名</translation>
    </message>
    <message>
        <source>Password</source>
        <translation>密码</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>删除</translation>
    </message>
    <message>
        <source>Remove All</source>
        <translation>全部删除</translation>
    </message>
    <message>
        <source>Show Passwords</source>
        <translation>显示密码</translation>
    </message>
    <message>
        <source>Confirmation</source>
        <translation>确认</translation>
    </message>
    <message>
        <source>Are you sure you want to delete all passwords on your computer?</source>
        <translation>确定要删除这台电脑上保存的所有密码吗？</translation>
    </message>
    <message>
        <source>Edit password</source>
        <translation>编辑密码</translation>
    </message>
    <message>
        <source>Change password:</source>
        <translation>修改密码：</translation>
    </message>
    <message>
        <source>Are you sure that you want to show all passwords?</source>
        <translation>确定要显示所有密码吗？</translation>
    </message>
    <message>
        <source>Hide Passwords</source>
        <translation>隐藏密码</translation>
    </message>
    <message>
        <source>Copy Username</source>
        <translation>复制用户名</translation>
    </message>
    <message>
        <source>Copy Password</source>
        <translation>复制密码</translation>
    </message>
    <message>
        <source>Edit Password</source>
        <translation>编辑密码</translation>
    </message>
    <message>
        <source>(unreadable)</source>
        <translation>（无法读取）</translation>
    </message>
    <message>
        <source>This saved login cannot be decrypted, for example because it was saved under another passphrase. It is never filled in. Remove it, or sign in on that site again to replace it.</source>
        <translation>此已保存的登录信息无法解密，例如它是用另一个口令保存的。它不会被自动填写。请删除它，或在该网站重新登录以替换它。</translation>
    </message>
</context>
<context>
    <name>ConnectionCheckWindow</name>
    <message>
        <source>Network Test</source>
        <translation>网络测试</translation>
    </message>
    <message>
        <source>Open the help site</source>
        <translation>打开帮助网站</translation>
    </message>
    <message>
        <source>Run Again</source>
        <translation>再次检查</translation>
    </message>
    <message>
        <source>Copy Report</source>
        <translation>复制报告</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>Checking the connection to %1…</source>
        <translation>正在检查与 %1 的连接…</translation>
    </message>
    <message>
        <source>limit %1 s</source>
        <translation>限时 %1 秒</translation>
    </message>
    <message>
        <source>%1 (%2)</source>
        <translation>%1（%2）</translation>
    </message>
    <message>
        <source>%1 in %2 ms (%3)</source>
        <translation>%1，用时 %2 毫秒（%3）</translation>
    </message>
    <message>
        <source>Certificate %1: %2, issued by %3, valid until %4</source>
        <translation>证书 %1：%2，颁发者 %3，有效期至 %4</translation>
    </message>
    <message>
        <source>What to do: %1</source>
        <translation>建议：%1</translation>
    </message>
    <message>
        <source>The check stopped at &quot;%1&quot;: %2</source>
        <translation>检查在“%1”一步停止：%2</translation>
    </message>
    <message>
        <source>Every step passed in %1 ms.</source>
        <translation>所有步骤均已通过，用时 %1 毫秒。</translation>
    </message>
</context>
<context>
    <name>ConnectionChecker</name>
    <message>
        <source>Proxy in use</source>
        <translation>所用代理</translation>
    </message>
    <message>
        <source>Name resolution</source>
        <translation>名称解析</translation>
    </message>
    <message>
        <source>Connection</source>
        <translation>连接</translation>
    </message>
    <message>
        <source>Proxy authentication</source>
        <translation>代理身份验证</translation>
    </message>
    <message>
        <source>Encryption (TLS)</source>
        <translation>加密（TLS）</translation>
    </message>
    <message>
        <source>HTTP request</source>
        <translation>HTTP 请求</translation>
    </message>
    <message>
        <source>WebSocket</source>
        <translation>WebSocket</translation>
    </message>
    <message>
        <source>waiting</source>
        <translation>等待中</translation>
    </message>
    <message>
        <source>checking…</source>
        <translation>检查中…</translation>
    </message>
    <message>
        <source>passed</source>
        <translation>通过</translation>
    </message>
    <message>
        <source>failed</source>
        <translation>失败</translation>
    </message>
    <message>
        <source>skipped</source>
        <translation>跳过</translation>
    </message>
    <message>
        <source>No proxy</source>
        <translation>不使用代理</translation>
    </message>
    <message>
        <source>The system&apos;s proxy settings</source>
        <translation>系统代理设置</translation>
    </message>
    <message>
        <source>%1 proxy %2:%3</source>
        <translation>%1 代理 %2:%3</translation>
    </message>
    <message>
        <source>%1, with a user name</source>
        <translation>%1，带用户名</translation>
    </message>
    <message>
        <source>Not checked, because &quot;%1&quot; failed.</source>
        <translation>未检查，因为“%1”失败。</translation>
    </message>
    <message>
        <source>The network or the other side is very slow, or a firewall drops the connection without a word. Try again; if it lasts, ask your network administrator.</source>
        <translation>网络或对方响应很慢，或者防火墙悄悄丢弃了连接。请重试；如果问题持续，请联系网络管理员。</translation>
    </message>
    <message>
        <source>Pages load, but new messages and other live updates may arrive late. A proxy or firewall that holds back WebSocket connections is the usual cause: ask your network administrator to allow them.</source>
        <translation>页面可以打开，但新消息等实时更新可能延迟。常见原因是代理或防火墙阻挡了 WebSocket 连接：请联系网络管理员放行。</translation>
    </message>
    <message>
        <source>No answer within %1 s.</source>
        <translation>%1 秒内没有应答。</translation>
    </message>
    <message>
        <source>Enter the proxy&apos;s host and port in Preferences &gt; NetWork, or choose not to use a proxy there.</source>
        <translation>请在“偏好设置 &gt; 网络”中填写代理的主机和端口，或在那里选择不使用代理。</translation>
    </message>
    <message>
        <source>No proxy: the client connects to the service directly.</source>
        <translation>不使用代理：客户端直接连接服务。</translation>
    </message>
    <message>
        <source>The system&apos;s proxy settings: %1 proxy %2:%3.</source>
        <translation>系统代理设置：%1 代理 %2:%3。</translation>
    </message>
    <message>
        <source>The system&apos;s proxy settings name no proxy for the service: the client connects directly.</source>
        <translation>系统代理设置没有为该服务指定代理：客户端直接连接。</translation>
    </message>
    <message>
        <source>The manual proxy has no host name.</source>
        <translation>手动代理没有填写主机名。</translation>
    </message>
    <message>
        <source>Manual proxy: %1.</source>
        <translation>手动代理：%1。</translation>
    </message>
    <message>
        <source>%1 is an address; there is no name to look up.</source>
        <translation>%1 是地址，无需解析名称。</translation>
    </message>
    <message>
        <source>Check the proxy&apos;s host name in Preferences &gt; NetWork.</source>
        <translation>请检查“偏好设置 &gt; 网络”中的代理主机名。</translation>
    </message>
    <message>
        <source>Check that this computer is connected to a network. If other sites open in a browser, the network&apos;s name server may not know the service: a company network may need its proxy, set in Preferences &gt; NetWork.</source>
        <translation>请检查这台电脑是否已连接网络。如果浏览器能打开其他网站，可能是网络的域名服务器不认识该服务：公司网络可能需要代理，请在“偏好设置 &gt; 网络”中设置。</translation>
    </message>
    <message>
        <source>The name &quot;%1&quot; could not be found.</source>
        <translation>找不到名称“%1”。</translation>
    </message>
    <message>
        <source>%1 is at %2.</source>
        <translation>%1 的地址是 %2。</translation>
    </message>
    <message>
        <source>Connected to %1 (%2).</source>
        <translation>已连接到 %1（%2）。</translation>
    </message>
    <message>
        <source>Check the proxy&apos;s port in Preferences &gt; NetWork and that the proxy is running.</source>
        <translation>请检查“偏好设置 &gt; 网络”中的代理端口，并确认代理正在运行。</translation>
    </message>
    <message>
        <source>The service may be down, or a firewall blocks the port. Try again later, or ask your network administrator.</source>
        <translation>服务可能已停止，或者防火墙阻挡了该端口。请稍后重试，或联系网络管理员。</translation>
    </message>
    <message>
        <source>%1 refused the connection: nothing accepts connections on that port.</source>
        <translation>%1 拒绝了连接：该端口上没有程序接受连接。</translation>
    </message>
    <message>
        <source>Could not connect to %1: %2.</source>
        <translation>无法连接到 %1：%2。</translation>
    </message>
    <message>
        <source>No proxy is used.</source>
        <translation>未使用代理。</translation>
    </message>
    <message>
        <source>The proxy asks for a user name and password, and did not accept the stored ones (or none are stored).</source>
        <translation>代理要求用户名和密码，但不接受已保存的（或尚未保存）。</translation>
    </message>
    <message>
        <source>Enter the proxy&apos;s user name and password in Preferences &gt; NetWork; your network administrator knows them.</source>
        <translation>请在“偏好设置 &gt; 网络”中填写代理的用户名和密码；网络管理员可以告诉您。</translation>
    </message>
    <message>
        <source>The proxy did not pass the connection on: %1.</source>
        <translation>代理没有转发连接：%1。</translation>
    </message>
    <message>
        <source>Check the proxy&apos;s address, port and kind (HTTP or SOCKS5) in Preferences &gt; NetWork, or ask your network administrator.</source>
        <translation>请检查“偏好设置 &gt; 网络”中代理的地址、端口和类型（HTTP 或 SOCKS5），或联系网络管理员。</translation>
    </message>
    <message>
        <source>The proxy lets the client through to the service.</source>
        <translation>代理允许客户端访问服务。</translation>
    </message>
    <message>
        <source>The service&apos;s address is not encrypted (http), so there is no certificate to check.</source>
        <translation>服务地址未加密（http），没有证书需要检查。</translation>
    </message>
    <message>
        <source>%1; the certificate is trusted by this system.</source>
        <translation>%1；本系统信任该证书。</translation>
    </message>
    <message>
        <source>The encrypted connection could not be set up: %1.</source>
        <translation>无法建立加密连接：%1。</translation>
    </message>
    <message>
        <source>A proxy or filter may interfere with encrypted connections; ask your network administrator.</source>
        <translation>代理或过滤设备可能干扰了加密连接；请联系网络管理员。</translation>
    </message>
    <message>
        <source>The certificate was issued by an authority this computer does not know. The likely cause is a company network that inspects encrypted connections, or a certificate authority missing from the system: ask your network administrator for the company&apos;s root certificate and install it in the system.</source>
        <translation>该证书由这台电脑不认识的机构颁发。可能的原因是公司网络检查加密连接，或者系统缺少该证书颁发机构：请向网络管理员索取公司的根证书并安装到系统中。</translation>
    </message>
    <message>
        <source>Check that this computer&apos;s date and time are right. If they are, the service&apos;s certificate is out of date and its administrator must renew it.</source>
        <translation>请检查这台电脑的日期和时间是否正确。如果正确，则服务的证书已过期，需要服务管理员更新。</translation>
    </message>
    <message>
        <source>The certificate belongs to another name. A network that redirects connections (a sign-in page of a public network, or a filter) is the usual cause: sign in to the network in a browser, or ask your network administrator.</source>
        <translation>该证书属于其他名称。常见原因是网络重定向了连接（公共网络的登录页面或过滤设备）：请在浏览器中登录该网络，或联系网络管理员。</translation>
    </message>
    <message>
        <source>Ask your network administrator; the details above help them.</source>
        <translation>请联系网络管理员；以上详细信息会对其有帮助。</translation>
    </message>
    <message>
        <source>The certificate is not trusted by this system: %1</source>
        <translation>本系统不信任该证书：%1</translation>
    </message>
    <message>
        <source>No answer: %1.</source>
        <translation>没有应答：%1。</translation>
    </message>
    <message>
        <source>Try again; if it lasts, ask your network administrator.</source>
        <translation>请重试；如果问题持续，请联系网络管理员。</translation>
    </message>
    <message>
        <source>The service answered with an error: %1.</source>
        <translation>服务返回了错误：%1。</translation>
    </message>
    <message>
        <source>The service, or a gateway in front of it, has a problem. Try again in a few minutes; if it lasts, tell the service&apos;s administrator.</source>
        <translation>服务或其前端网关出现问题。请几分钟后重试；如果问题持续，请告知服务管理员。</translation>
    </message>
    <message>
        <source>The request was refused: %1.</source>
        <translation>请求被拒绝：%1。</translation>
    </message>
    <message>
        <source>A proxy or filter on this network may block the service; ask your network administrator.</source>
        <translation>此网络中的代理或过滤设备可能阻挡了该服务；请联系网络管理员。</translation>
    </message>
    <message>
        <source>The service answered %1.</source>
        <translation>服务应答 %1。</translation>
    </message>
    <message>
        <source>The service accepts WebSocket connections, which bring new messages at once.</source>
        <translation>服务接受 WebSocket 连接，新消息可以即时送达。</translation>
    </message>
    <message>
        <source>The service did not accept a WebSocket connection (it answered %1).</source>
        <translation>服务没有接受 WebSocket 连接（应答为 %1）。</translation>
    </message>
    <message>
        <source>The answer to the WebSocket request could not be read.</source>
        <translation>无法读取 WebSocket 请求的应答。</translation>
    </message>
    <message>
        <source>The WebSocket connection failed: %1.</source>
        <translation>WebSocket 连接失败：%1。</translation>
    </message>
    <message>
        <source>Kestrelhub connection check</source>
        <translation>Kestrelhub 连接检查</translation>
    </message>
    <message>
        <source>Client version: %1</source>
        <translation>客户端版本：%1</translation>
    </message>
    <message>
        <source>Started: %1</source>
        <translation>开始时间：%1</translation>
    </message>
    <message>
        <source>Service: %1</source>
        <translation>服务：%1</translation>
    </message>
    <message>
        <source>Proxy: %1</source>
        <translation>代理：%1</translation>
    </message>
    <message>
        <source>Result: still checking.</source>
        <translation>结果：仍在检查。</translation>
    </message>
    <message>
        <source>Result: failed at &quot;%1&quot;.</source>
        <translation>结果：在“%1”一步失败。</translation>
    </message>
    <message>
        <source>Result: every step passed.</source>
        <translation>结果：所有步骤均已通过。</translation>
    </message>
    <message>
        <source>%1 ms, </source>
        <translation>%1 毫秒，</translation>
    </message>
    <message>
        <source>[%1] %2 (%3limit %4 s)</source>
        <translation>[%1] %2（%3限时 %4 秒）</translation>
    </message>
    <message>
        <source>Certificate %1: %2, issued by %3, valid until %4</source>
        <translation>证书 %1：%2，颁发者 %3，有效期至 %4</translation>
    </message>
    <message>
        <source>What to do: %1</source>
        <translation>建议：%1</translation>
    </message>
</context>
<context>
    <name>CrashReporterDialog</name>
    <message>
        <source>Kestrelhub Crash Reporter</source>
        <translation>Kestrelhub 崩溃报告程序</translation>
    </message>
    <message>
        <source>Kestrelhub closed unexpectedly.</source>
        <translation>Kestrelhub 意外关闭。</translation>
    </message>
    <message>
        <source>A crash report was saved on this computer:
%1

It stays there and is not sent anywhere. It may contain parts of the pages you had open, such as messages or passwords, so share it only with people you trust.</source>
        <translation>崩溃报告已保存在本机：
%1

它只保留在本机，不会发送到任何地方。报告可能包含您打开的页面中的部分内容（例如消息或密码），请只与您信任的人分享。</translation>
    </message>
    <message>
        <source>No crash report could be saved.</source>
        <translation>未能保存崩溃报告。</translation>
    </message>
    <message>
        <source>&amp;Restart Kestrelhub</source>
        <translation>重新启动 Kestrelhub(&amp;R)</translation>
    </message>
    <message>
        <source>&amp;Show Report in Folder</source>
        <translation>在文件夹中显示报告(&amp;S)</translation>
    </message>
    <message>
        <source>Kestrelhub could not be started again.</source>
        <translation>无法重新启动 Kestrelhub。</translation>
    </message>
    <message>
        <source>Restart in Safe Mode</source>
        <translation>以安全模式重新启动</translation>
    </message>
</context>
<context>
    <name>DiagnosticCommands</name>
    <message>
        <source>Diagnostic report written to %1</source>
        <translation>诊断报告已写入 %1</translation>
    </message>
</context>
<context>
    <name>DiagnosticReportDialog</name>
    <message>
        <source>Save Diagnostic Report</source>
        <translation>保存诊断报告</translation>
    </message>
    <message>
        <source>Include crash dumps</source>
        <translation>包含崩溃转储</translation>
    </message>
    <message>
        <source>Crash dumps may hold parts of the pages you had open, such as messages and passwords. Share a report with dumps only with people you trust.</source>
        <translation>崩溃转储可能包含您当时打开的页面内容，例如消息和密码。请只与您信任的人分享包含转储的报告。</translation>
    </message>
    <message>
        <source>Save…</source>
        <translation>保存…</translation>
    </message>
    <message>
        <source>The report could not be saved to %1: %2</source>
        <translation>无法将报告保存到 %1：%2</translation>
    </message>
    <message>
        <source>The report was saved to %1. Nothing was sent anywhere.</source>
        <translation>报告已保存到 %1。没有发送到任何地方。</translation>
    </message>
    <message>
        <source>Tar archives (*.tar)</source>
        <translation>Tar 归档（*.tar）</translation>
    </message>
    <message>
        <source>The report is one file for whoever helps you with Kestrelhub. It holds the versions of Kestrelhub, Qt, the web engine and the system, the desktop and session type, the rendering mode and graphics cards, the latest diagnostic messages, the settings without passwords, the passphrase or user names, the names and times of recent crash dumps, and the last network test.</source>
        <translation>报告是一个文件，供帮助您解决 Kestrelhub 问题的人查看。其中包括 Kestrelhub、Qt、网页引擎和系统的版本，桌面和会话类型，渲染模式和显卡，最近的诊断消息，去掉密码、口令和用户名后的设置，最近崩溃转储的名称和时间，以及上一次网络测试的结果。</translation>
    </message>
    <message>
        <source>It is saved on this computer and never sent anywhere.</source>
        <translation>报告保存在这台电脑上，不会发送到任何地方。</translation>
    </message>
</context>
<context>
    <name>DesktopNotifications</name>
    <message>
        <source>Open</source>
        <translation>打开</translation>
    </message>
</context>
<context>
    <name>DoNotDisturb</name>
    <message>
        <source>For 1 Hour</source>
        <translation>1 小时</translation>
    </message>
    <message>
        <source>Until Tomorrow</source>
        <translation>直到明天</translation>
    </message>
    <message>
        <source>Off</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>On until %1</source>
        <translation>开启，直到 %1</translation>
    </message>
</context>
<context>
    <name>DoNotDisturbMenu</name>
    <message>
        <source>Do Not Disturb</source>
        <translation>勿扰模式</translation>
    </message>
    <message>
        <source>On while full screen</source>
        <translation>全屏时开启</translation>
    </message>
    <message>
        <source>Notifications are on</source>
        <translation>通知已开启</translation>
    </message>
</context>
<context>
    <name>DownloadDialog</name>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>0 Items</source>
        <translation>0 项</translation>
    </message>
    <message>
        <source>Clean up</source>
        <translation>清理</translation>
    </message>
</context>
<context>
    <name>DownloadItem</name>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Folder</source>
        <translation>文件夹</translation>
    </message>
    <message>
        <source>Remove</source>
        <translation>移除</translation>
    </message>
</context>
<context>
    <name>DownloadManager</name>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>1 Download</source>
        <translation>1 个下载</translation>
    </message>
    <message>
        <source>%1 Downloads</source>
        <translation>%1 个下载</translation>
    </message>
</context>
<context>
    <name>DownloadModel</name>
    <message>
        <source>Double click to open this file</source>
        <translation>双击打开此文件</translation>
    </message>
</context>
<context>
    <name>DownloadWidget</name>
    <message>
        <source>Unknown size</source>
        <translation>大小未知</translation>
    </message>
    <message>
        <source>seconds</source>
        <translation>秒</translation>
    </message>
    <message>
        <source>minutes</source>
        <translation>分钟</translation>
    </message>
    <message>
        <source>- %4 %5 remaining</source>
        <translation>- 剩余 %4 %5</translation>
    </message>
    <message>
        <source>%3/s - %1 of %2 %4</source>
        <translation>%3/秒 - %1 / %2 %4</translation>
    </message>
    <message>
        <source>Download Completed</source>
        <translation>下载完成</translation>
    </message>
    <message>
        <source>%1 of %2 - Stopped</source>
        <translation>%1 / %2 - 已停止</translation>
    </message>
    <message>
        <source>%1 of %2 - interrupted</source>
        <translation>%1 / %2 - 已中断</translation>
    </message>
</context>
<context>
    <name>Downloader</name>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Update for next time</source>
        <translation>下次再更新</translation>
    </message>
    <message>
        <source>Kestrelhub Downloaded Completed Whether to install the update?</source>
        <translation>Kestrelhub 更新已下载完成，是否安装更新？</translation>
    </message>
    <message>
        <source>Click &quot;OK&quot; to begin installing the update</source>
        <translation>点击“确定”开始安装更新</translation>
    </message>
    <message>
        <source>the installer is a link</source>
        <translation>安装程序是一个链接</translation>
    </message>
    <message>
        <source>the installer is not a file of yours that only you can change</source>
        <translation>安装程序不是只有您能修改的您自己的文件</translation>
    </message>
    <message>
        <source>Kestrelhub Update</source>
        <translation>Kestrelhub 更新</translation>
    </message>
    <message>
        <source>The update could not be installed: %1.

Installer: %2</source>
        <translation>无法安装更新：%1。

安装程序：%2</translation>
    </message>
    <message>
        <source>the update folder is not a real folder</source>
        <translation>更新文件夹不是真正的文件夹</translation>
    </message>
    <message>
        <source>the update folder belongs to another user</source>
        <translation>更新文件夹属于其他用户</translation>
    </message>
    <message>
        <source>the update folder is open to other users</source>
        <translation>更新文件夹对其他用户开放</translation>
    </message>
    <message>
        <source>the download folder cannot be made</source>
        <translation>无法创建下载文件夹</translation>
    </message>
    <message>
        <source>the update folder cannot be made: %1</source>
        <translation>无法创建更新文件夹：%1</translation>
    </message>
    <message>
        <source>the update folder cannot be opened: %1</source>
        <translation>无法打开更新文件夹：%1</translation>
    </message>
    <message>
        <source>the update folder is missing</source>
        <translation>更新文件夹不存在</translation>
    </message>
    <message>
        <source>the update folder cannot be made</source>
        <translation>无法创建更新文件夹</translation>
    </message>
    <message>
        <source>it is not signed by the maker as version %1</source>
        <translation>它没有作为 %1 版由开发商签名</translation>
    </message>
    <message>
        <source>%1; it was deleted</source>
        <translation>%1；已将其删除</translation>
    </message>
    <message>
        <source>it cannot be run: %1</source>
        <translation>无法运行：%1</translation>
    </message>
    <message>
        <source>it cannot be opened</source>
        <translation>无法打开</translation>
    </message>
    <message>
        <source>it is not signed by the maker as version %1; it was deleted</source>
        <translation>它没有作为 %1 版由开发商签名；已将其删除</translation>
    </message>
    <message>
        <source>it cannot be run</source>
        <translation>无法运行</translation>
    </message>
</context>
<context>
    <name>FileHelper</name>
    <message>
        <source>Server refused the connection</source>
        <translation>服务器拒绝了连接</translation>
    </message>
    <message>
        <source>Server closed the connection</source>
        <translation>服务器关闭了连接</translation>
    </message>
    <message>
        <source>Server not found</source>
        <translation>找不到服务器</translation>
    </message>
    <message>
        <source>Connection timed out</source>
        <translation>连接超时</translation>
    </message>
    <message>
        <source>Untrusted connection</source>
        <translation>不受信任的连接</translation>
    </message>
    <message>
        <source>Temporary network failure</source>
        <translation>网络暂时故障</translation>
    </message>
    <message>
        <source>Unknown network error</source>
        <translation>未知网络错误</translation>
    </message>
    <message>
        <source>Proxy connection refused</source>
        <translation>代理服务器拒绝了连接</translation>
    </message>
    <message>
        <source>Proxy server not found</source>
        <translation>找不到代理服务器</translation>
    </message>
    <message>
        <source>Proxy connection timed out</source>
        <translation>代理连接超时</translation>
    </message>
    <message>
        <source>Proxy authentication required</source>
        <translation>代理服务器需要身份验证</translation>
    </message>
    <message>
        <source>Content Access Denied</source>
        <translation>拒绝访问内容</translation>
    </message>
    <message>
        <source>Content not found</source>
        <translation>找不到内容</translation>
    </message>
</context>
<context>
    <name>FindBar</name>
    <message>
        <source>Find in page</source>
        <translation>在页面中查找</translation>
    </message>
    <message>
        <source>Previous match</source>
        <translation>上一个匹配项</translation>
    </message>
    <message>
        <source>Next match</source>
        <translation>下一个匹配项</translation>
    </message>
    <message>
        <source>Close</source>
        <translation>关闭</translation>
    </message>
    <message>
        <source>No matches</source>
        <translation>无匹配项</translation>
    </message>
    <message>
        <source>%1 of %2</source>
        <translation>第 %1 个，共 %2 个</translation>
    </message>
</context>
<context>
    <name>HistoryMenu</name>
    <message>
        <source>Home</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
</context>
<context>
    <name>MainMenu</name>
    <message>
        <source>&amp;File</source>
        <translation>文件(&amp;F)</translation>
    </message>
    <message>
        <source>New Tab</source>
        <translation>新建标签页</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>关闭标签页</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Download Manager</source>
        <translation>下载管理器</translation>
    </message>
    <message>
        <source>Check Version</source>
        <translation>检查更新</translation>
    </message>
</context>
<context>
    <name>MainWindow</name>
    <message>
        <source>Navigation</source>
        <translation>导航</translation>
    </message>
    <message>
        <source>Main Menu</source>
        <translation>主菜单</translation>
    </message>
    <message>
        <source>Reload the current page</source>
        <translation>重新加载当前页面</translation>
    </message>
    <message>
        <source>Stop loading the current page</source>
        <translation>停止加载当前页面</translation>
    </message>
</context>
<context>
    <name>OfflinePage</name>
    <message>
        <source>Cannot connect to Kestrelhub</source>
        <translation>无法连接到 Kestrelhub</translation>
    </message>
    <message>
        <source>Retry</source>
        <translation>重试</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>网络测试</translation>
    </message>
    <message>
        <source>Connecting…</source>
        <translation>正在连接…</translation>
    </message>
    <message numerus="yes">
        <source>Trying again in %n s</source>
        <translation>
            <numerusform>%n 秒后重试</numerusform>
        </translation>
    </message>
</context>
<context>
    <name>Popup</name>
    <message>
        <source>The message from </source>
        <translation>消息来自 </translation>
    </message>
</context>
<context>
    <name>Preferences</name>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>General</source>
        <translation>常规</translation>
    </message>
    <message>
        <source>NetWork</source>
        <translation>网络</translation>
    </message>
    <message>
        <source>Downloads</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Privacy</source>
        <translation>隐私</translation>
    </message>
    <message>
        <source>Shortcuts</source>
        <translation>快捷键</translation>
    </message>
    <message>
        <source>Update</source>
        <translation>更新</translation>
    </message>
    <message>
        <source>Font</source>
        <translation>字体</translation>
    </message>
    <message>
        <source>Private</source>
        <translation>私有部署</translation>
    </message>
    <message>
        <source>Others</source>
        <translation>其他</translation>
    </message>
    <message>
        <source>&lt;b&gt;Launching&lt;/b&gt;</source>
        <translation>&lt;b&gt;启动&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Quit Kestrelhub when close the main window</source>
        <translation>关闭主窗口时退出 Kestrelhub</translation>
    </message>
    <message>
        <source>Enable browser and multi-tab feature(Require restart)</source>
        <translation>启用浏览器和多标签页功能（需要重启）</translation>
    </message>
    <message>
        <source>Enable multi-tab feature(Restart required)</source>
        <translation>启用多标签页功能（需要重启）</translation>
    </message>
    <message>
        <source>Enable Compatible Model(Require restart)</source>
        <translation>启用兼容模式（需要重启）</translation>
    </message>
    <message>
        <source>Enable Message Notifications</source>
        <translation>启用消息通知</translation>
    </message>
    <message>
        <source>Autorun when system start</source>
        <translation>系统启动时自动运行</translation>
    </message>
    <message>
        <source>Enable Message Notifications Sound</source>
        <translation>启用消息通知声音</translation>
    </message>
    <message>
        <source>Proxy Configuration</source>
        <translation>代理配置</translation>
    </message>
    <message>
        <source>Do not use proxy</source>
        <translation>不使用代理</translation>
    </message>
    <message>
        <source>System proxy configuration</source>
        <translation>使用系统代理配置</translation>
    </message>
    <message>
        <source>Manual configuration</source>
        <translation>手动配置</translation>
    </message>
    <message>
        <source>Type:</source>
        <translation>类型：</translation>
    </message>
    <message>
        <source>HTTP</source>
        <translation>HTTP</translation>
    </message>
    <message>
        <source>SOCKS5</source>
        <translation>SOCKS5</translation>
    </message>
    <message>
        <source>Server:</source>
        <translation>服务器：</translation>
    </message>
    <message>
        <source>Port:</source>
        <translation>端口：</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
    <message>
        <source>Test</source>
        <translation>测试</translation>
    </message>
    <message>
        <source>&lt;b&gt;Download Location&lt;/b&gt;</source>
        <translation>&lt;b&gt;下载位置&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Use defined location: </source>
        <translation>使用指定位置： </translation>
    </message>
    <message>
        <source>...</source>
        <translation>...</translation>
    </message>
    <message>
        <source>&lt;b&gt;Clear browsing data&lt;/b&gt;</source>
        <translation>&lt;b&gt;清除浏览数据&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Browsing history</source>
        <translation>浏览历史记录</translation>
    </message>
    <message>
        <source>Cookies and site data</source>
        <translation>Cookie 及网站数据</translation>
    </message>
    <message>
        <source>Cached images and files</source>
        <translation>缓存的图片和文件</translation>
    </message>
    <message>
        <source>Clear Browsing Data</source>
        <translation>清除浏览数据</translation>
    </message>
    <message>
        <source>&lt;b&gt;Global Shortcut&lt;/b&gt;</source>
        <translation>&lt;b&gt;全局快捷键&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Open   Software</source>
        <translation>打开软件</translation>
    </message>
    <message>
        <source>Enable</source>
        <translation>启用</translation>
    </message>
    <message>
        <source>Quick  Search  </source>
        <translation>快速搜索</translation>
    </message>
    <message>
        <source>&lt;b&gt;Update Policy&lt;/b&gt;</source>
        <translation>&lt;b&gt;更新策略&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Auto download and Auto update</source>
        <translation>自动下载并自动更新</translation>
    </message>
    <message>
        <source>Don&apos;t check update</source>
        <translation>不检查更新</translation>
    </message>
    <message>
        <source>Only notice to update</source>
        <translation>仅提示更新</translation>
    </message>
    <message>
        <source>&lt;b&gt;Font Setting&lt;/b&gt;</source>
        <translation>&lt;b&gt;字体设置&lt;/b&gt;</translation>
    </message>
    <message>
        <source>&lt;b&gt;Font Families&lt;/b&gt;</source>
        <translation>&lt;b&gt;字体族&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Standard</source>
        <translation>标准字体</translation>
    </message>
    <message>
        <source>Fantasy</source>
        <translation>装饰字体</translation>
    </message>
    <message>
        <source>Sans Serif</source>
        <translation>无衬线字体</translation>
    </message>
    <message>
        <source>Serif</source>
        <translation>衬线字体</translation>
    </message>
    <message>
        <source>&lt;b&gt;Font Sizes&lt;/b&gt;</source>
        <translation>&lt;b&gt;字号&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Default Font Size</source>
        <translation>默认字号</translation>
    </message>
    <message>
        <source>Minimum Font Size</source>
        <translation>最小字号</translation>
    </message>
    <message>
        <source>&lt;b&gt;Setting&lt;/b&gt;</source>
        <translation>&lt;b&gt;设置&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Main Page</source>
        <translation>主页</translation>
    </message>
    <message>
        <source>Enable private deployment support </source>
        <translation>启用私有部署支持 </translation>
    </message>
    <message>
        <source>Note： You need restart kestrelhub after setting the main page and enable private deployment support. </source>
        <translation>注意：设置主页并启用私有部署支持后，需要重启 Kestrelhub 才能生效。 </translation>
    </message>
    <message>
        <source>&lt;b&gt;Languages&lt;/b&gt;</source>
        <translation>&lt;b&gt;语言&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Auto check</source>
        <translation>自动检测</translation>
    </message>
    <message>
        <source>简体中文</source>
        <translation>简体中文</translation>
    </message>
    <message>
        <source>English</source>
        <translation>English</translation>
    </message>
    <message>
        <source>&lt;b&gt;AutoFill options&lt;/b&gt;</source>
        <translation>&lt;b&gt;自动填充选项&lt;/b&gt;</translation>
    </message>
    <message>
        <source>Allow saving passwords from sites</source>
        <translation>允许保存网站密码</translation>
    </message>
    <message>
        <source>Ok</source>
        <translation>确定</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Apply</source>
        <translation>应用</translation>
    </message>
    <message>
        <source>No secret store available</source>
        <translation>没有可用的密钥存储</translation>
    </message>
    <message>
        <source>Notice</source>
        <translation>提示</translation>
    </message>
    <message>
        <source>The proxy password was not saved: no secret store (keyring) is available on this desktop. The proxy is used without a password.</source>
        <translation>代理密码未保存：此桌面上没有可用的密钥存储（密钥环）。代理将在不使用密码的情况下使用。</translation>
    </message>
    <message>
        <source>Test Failed: </source>
        <translation>测试失败：</translation>
    </message>
    <message>
        <source>Test Succeeded</source>
        <translation>测试成功</translation>
    </message>
    <message>
        <source>Choose download location...</source>
        <translation>选择下载位置...</translation>
    </message>
    <message>
        <source>Do not disturb:</source>
        <translation>勿扰模式：</translation>
    </message>
    <message>
        <source>Check spelling in text fields</source>
        <translation>检查文本框中的拼写</translation>
    </message>
    <message>
        <source>Show messages as:</source>
        <translation>消息显示方式：</translation>
    </message>
    <message>
        <source>built-in pop-ups</source>
        <translation>内置弹窗</translation>
    </message>
    <message>
        <source>desktop notifications</source>
        <translation>桌面通知</translation>
    </message>
    <message>
        <source>This desktop offers programs no global hot keys: bind the command-line actions (kestrelhub --toggle-window, --quick-action, --screen-capture) in its keyboard settings instead.</source>
        <translation>此桌面不向程序提供全局热键：请在其键盘设置中绑定命令行操作（kestrelhub --toggle-window、--quick-action、--screen-capture）。</translation>
    </message>
</context>
<context>
    <name>ProxyDialog</name>
    <message>
        <source>Proxy Authentication</source>
        <translation>代理身份验证</translation>
    </message>
    <message>
        <source>ICON</source>
        <translation>图标</translation>
    </message>
    <message>
        <source>Connect to proxy</source>
        <translation>连接到代理服务器</translation>
    </message>
    <message>
        <source>Username:</source>
        <translation>用户名：</translation>
    </message>
    <message>
        <source>Password:</source>
        <translation>密码：</translation>
    </message>
</context>
<context>
    <name>SafeModeBar</name>
    <message>
        <source>Safe Mode</source>
        <translation>安全模式</translation>
    </message>
    <message>
        <source>Kestrelhub closed unexpectedly twice right after starting, so it runs in safe mode: without graphics acceleration, global hot keys, the update check and your own spelling dictionary. Your settings are unchanged.</source>
        <translation>Kestrelhub 启动后不久连续两次意外关闭，因此以安全模式运行：不使用图形加速、全局快捷键、更新检查和您自己的拼写词典。您的设置没有改变。</translation>
    </message>
    <message>
        <source>Kestrelhub runs in safe mode: without graphics acceleration, global hot keys, the update check and your own spelling dictionary. Your settings are unchanged.</source>
        <translation>Kestrelhub 以安全模式运行：不使用图形加速、全局快捷键、更新检查和您自己的拼写词典。您的设置没有改变。</translation>
    </message>
    <message>
        <source>Restart Normally</source>
        <translation>正常重新启动</translation>
    </message>
</context>
<context>
    <name>SpellCheck</name>
    <message>
        <source>No suggestions</source>
        <translation>无拼写建议</translation>
    </message>
    <message>
        <source>Add to Dictionary</source>
        <translation>添加到词典</translation>
    </message>
</context>
<context>
    <name>SuperMainMenu</name>
    <message>
        <source>File</source>
        <translation>文件</translation>
    </message>
    <message>
        <source>Preferences</source>
        <translation>偏好设置</translation>
    </message>
    <message>
        <source>Quit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Edit</source>
        <translation>编辑</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>Paste and Match Style</source>
        <translation>粘贴并匹配样式</translation>
    </message>
    <message>
        <source>Select All</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>View</source>
        <translation>视图</translation>
    </message>
    <message>
        <source>Stop</source>
        <translation>停止</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Zoom In</source>
        <translation>放大</translation>
    </message>
    <message>
        <source>Zoom Out</source>
        <translation>缩小</translation>
    </message>
    <message>
        <source>Reset</source>
        <translation>重置缩放</translation>
    </message>
    <message>
        <source>Toggle Full Screen</source>
        <translation>切换全屏</translation>
    </message>
    <message>
        <source>History</source>
        <translation>历史</translation>
    </message>
    <message>
        <source>Feature</source>
        <translation>功能</translation>
    </message>
    <message>
        <source>Download Manager</source>
        <translation>下载管理器</translation>
    </message>
    <message>
        <source>Enable Save Password</source>
        <translation>启用保存密码</translation>
    </message>
    <message>
        <source>Enable Quick Action</source>
        <translation>启用快捷操作</translation>
    </message>
    <message>
        <source>Enable Screen Shot</source>
        <translation>启用截图</translation>
    </message>
    <message>
        <source>Help</source>
        <translation>帮助</translation>
    </message>
    <message>
        <source>Hide menubar</source>
        <translation>隐藏菜单栏</translation>
    </message>
    <message>
        <source>Network Test</source>
        <translation>网络测试</translation>
    </message>
    <message>
        <source>Check Version</source>
        <translation>检查更新</translation>
    </message>
    <message>
        <source>Change Log</source>
        <translation>更新日志</translation>
    </message>
    <message>
        <source>inspect element</source>
        <translation>检查元素</translation>
    </message>
    <message>
        <source>Find in Page</source>
        <translation>在页面中查找</translation>
    </message>
    <message>
        <source>Check Spelling</source>
        <translation>检查拼写</translation>
    </message>
    <message>
        <source>Save Diagnostic Report…</source>
        <translation>保存诊断报告…</translation>
    </message>
</context>
<context>
    <name>TabWidget</name>
    <message>
        <source>(Untitled)</source>
        <translation>(无标题)</translation>
    </message>
    <message>
        <source>There are %1 tabs open
Do you want to quit anyway?</source>
        <translation>当前打开了 %1 个标签页
仍要退出吗？</translation>
    </message>
    <message>
        <source>New &amp;Tab</source>
        <translation>新建标签页(&amp;T)</translation>
    </message>
    <message>
        <source>Clone Tab</source>
        <translation>复制标签页</translation>
    </message>
    <message>
        <source>Close Tab</source>
        <translation>关闭标签页</translation>
    </message>
    <message>
        <source>Close &amp;Other Tabs</source>
        <translation>关闭其他标签页(&amp;O)</translation>
    </message>
</context>
<context>
    <name>TasklistManager</name>
    <message>
        <source>/addtask</source>
        <translation>/addtask 新建任务</translation>
    </message>
    <message>
        <source>/addmeeting</source>
        <translation>/addmeeting 新建日程</translation>
    </message>
    <message>
        <source>/uploadfile</source>
        <translation>/uploadfile 上传文件</translation>
    </message>
    <message>
        <source>/addpost</source>
        <translation>/addpost 发布分享</translation>
    </message>
    <message>
        <source>/project</source>
        <translation>/project 所有项目</translation>
    </message>
    <message>
        <source>/me</source>
        <translation>/me 我的</translation>
    </message>
    <message>
        <source>/calendar</source>
        <translation>/calendar 日历</translation>
    </message>
    <message>
        <source>/inbox</source>
        <translation>/inbox 收件箱</translation>
    </message>
    <message>
        <source>/conversation</source>
        <translation>/conversation 私信</translation>
    </message>
</context>
<context>
    <name>TasklistSideBar</name>
    <message>
        <source>Search project or typing / </source>
        <translation>搜索项目或输入 / </translation>
    </message>
</context>
<context>
    <name>WebApplication</name>
    <message>
        <source>Private deployment doesn&apos;t support to check update.</source>
        <translation>私有部署不支持检查更新。</translation>
    </message>
    <message>
        <source>The screenshot was not pasted into this page because it is not Kestrelhub&apos;s. The picture is on the clipboard.</source>
        <translation>截图未粘贴到此页面，因为它不是 Kestrelhub 的页面。图片已在剪贴板上。</translation>
    </message>
    <message>
        <source>Show or hide the Kestrelhub window</source>
        <translation>显示或隐藏 Kestrelhub 窗口</translation>
    </message>
    <message>
        <source>Open the quick-action window</source>
        <translation>打开快速操作窗口</translation>
    </message>
    <message>
        <source>Start a screen capture</source>
        <translation>开始屏幕截图</translation>
    </message>
</context>
<context>
    <name>WebPage</name>
    <message>
        <source>%1 wants to use your camera or microphone. Allow it?</source>
        <translation>%1 想要使用您的摄像头或麦克风。是否允许？</translation>
    </message>
    <message>
        <source>Permission Request</source>
        <translation>权限请求</translation>
    </message>
    <message>
        <source>Save image as...</source>
        <translation>图片另存为...</translation>
    </message>
    <message>
        <source>Connect to proxy &quot;%1&quot; using:</source>
        <translation>使用以下凭据连接到代理服务器“%1”：</translation>
    </message>
    <message>
        <source>The certificate of %1 is not trusted: %2
Do you want to continue anyway?</source>
        <translation>%1 的证书不受信任：%2
是否仍要继续？</translation>
    </message>
    <message>
        <source>Certificate Error</source>
        <translation>证书错误</translation>
    </message>
</context>
<context>
    <name>WebView</name>
    <message>
        <source>Render process normal exit</source>
        <translation>渲染进程正常退出</translation>
    </message>
    <message>
        <source>Render process abnormal exit</source>
        <translation>渲染进程异常退出</translation>
    </message>
    <message>
        <source>Render process crashed</source>
        <translation>渲染进程崩溃</translation>
    </message>
    <message>
        <source>Render process killed</source>
        <translation>渲染进程被终止</translation>
    </message>
    <message>
        <source>Render process exited with code: %1
Do you want to reload the page ?</source>
        <translation>渲染进程已退出，退出码：%1
是否重新加载页面？</translation>
    </message>
    <message>
        <source>Back</source>
        <translation>后退</translation>
    </message>
    <message>
        <source>Forward</source>
        <translation>前进</translation>
    </message>
    <message>
        <source>Reload</source>
        <translation>重新加载</translation>
    </message>
    <message>
        <source>Copy</source>
        <translation>复制</translation>
    </message>
    <message>
        <source>Copy link address</source>
        <translation>复制链接地址</translation>
    </message>
    <message>
        <source>Open url by other</source>
        <translation>用其他程序打开链接</translation>
    </message>
    <message>
        <source>Open link in New Tab</source>
        <translation>在新标签页中打开链接</translation>
    </message>
    <message>
        <source>Copy image address</source>
        <translation>复制图片地址</translation>
    </message>
    <message>
        <source>Copy image</source>
        <translation>复制图片</translation>
    </message>
    <message>
        <source>Save image as</source>
        <translation>图片另存为</translation>
    </message>
    <message>
        <source>Undo</source>
        <translation>撤销</translation>
    </message>
    <message>
        <source>Redo</source>
        <translation>重做</translation>
    </message>
    <message>
        <source>Cut</source>
        <translation>剪切</translation>
    </message>
    <message>
        <source>Paste</source>
        <translation>粘贴</translation>
    </message>
    <message>
        <source>SelectAll</source>
        <translation>全选</translation>
    </message>
    <message>
        <source>Hide menubar</source>
        <translation>隐藏菜单栏</translation>
    </message>
    <message>
        <source>Show menubar</source>
        <translation>显示菜单栏</translation>
    </message>
    <message>
        <source>Copy current link</source>
        <translation>复制当前链接</translation>
    </message>
    <message>
        <source>Download Manager</source>
        <translation>下载管理器</translation>
    </message>
    <message>
        <source>Setting Options</source>
        <translation>设置选项</translation>
    </message>
</context>
<context>
    <name>screenshot</name>
    <message>
        <source>Save</source>
        <translation>保存</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Finish</source>
        <translation>完成</translation>
    </message>
    <message>
        <source>Rectangle</source>
        <translation>矩形</translation>
    </message>
    <message>
        <source>Ellipse</source>
        <translation>椭圆</translation>
    </message>
    <message>
        <source>Line</source>
        <translation>直线</translation>
    </message>
    <message>
        <source>Size:</source>
        <translation>大小：</translation>
    </message>
</context>
<context>
    <name>shootwidget</name>
    <message>
        <source>KHScreenshot</source>
        <translation>KH截图</translation>
    </message>
    <message>
        <source>Save As</source>
        <translation>另存为</translation>
    </message>
    <message>
        <source>Screen Capture</source>
        <translation>屏幕截图</translation>
    </message>
    <message>
        <source>Save Error</source>
        <translation>保存错误</translation>
    </message>
    <message>
        <source>The image could not be saved to &quot;%1&quot;.</source>
        <translation>无法将图片保存到“%1”。</translation>
    </message>
</context>
</TS>
